#include "os/decimal.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace volan::os {

namespace {

// A decimal: significant digits d1 d2 ... with the value d1.d2... x 10^exponent.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// How many significant digits the exact decimal of v > 0 has at most:
// v is m 2^e with m odd, which is m 5^-e / 10^-e for e < 0, and a whole
// number of m 2^e for e >= 0 (log10 2 < 0.30103, log10 5 < 0.69897).
int exact_digits(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  int biased = static_cast<int>(bits >> 52 & 0x7FF);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int e = biased == 0 ? -1074 : biased - 1075;
  if (biased != 0) m |= std::uint64_t{1} << 52;
  int zeros = std::countr_zero(m);
  m >>= zeros;
  e += zeros;
  long m_bits = std::bit_width(m);
  long digits = e < 0 ? (m_bits * 30103 - e * 69897L) / 100000 : (m_bits + e) * 30103L / 100000;
  return static_cast<int>(digits) + 2;
}

// The exact value of v > 0, which printf writes digit for digit (at most
// 767 significant digits for a double, 112 for a float).
Decimal exact(double v) {
  int digits = exact_digits(v);
  char buf[800 + 16];
  int n = std::snprintf(buf, sizeof buf, "%.*e", digits, v);
  std::string text(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
  auto e = text.find('e');
  Decimal d{text.substr(0, 1) + text.substr(2, e - 2), std::atoi(text.c_str() + e + 1)};
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// The first `count` digits of d (count >= 1), and the decimal one unit of
// the last of them above.
Decimal truncated(const Decimal& d, std::size_t count) {
  Decimal t{d.digits.substr(0, count), d.exponent};
  t.digits.resize(count, '0');
  return t;
}
Decimal next_up(Decimal d) {
  int i = static_cast<int>(d.digits.size()) - 1;
  while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
  if (i < 0) {
    d.digits.insert(d.digits.begin(), '1');
    d.digits.pop_back();
    ++d.exponent;
  } else {
    ++d.digits[i];
  }
  return d;
}

std::string scientific_text(const Decimal& d) {
  std::string s(1, d.digits[0]);
  if (d.digits.size() > 1) s += "." + d.digits.substr(1);
  int e = d.exponent;
  s += e < 0 ? "e-" : "e+";
  if (e < 0) e = -e;
  if (e < 10) s += '0';
  s += std::to_string(e);
  return s;
}

// d with exactly `decimals` digits after the point (d has no digit below them).
std::string fixed_text(const Decimal& d, int decimals) {
  std::string whole, fraction;
  if (d.exponent >= 0) {
    std::size_t n = static_cast<std::size_t>(d.exponent) + 1;
    whole = d.digits.substr(0, n);
    whole.resize(n, '0');
    if (d.digits.size() > n) fraction = d.digits.substr(n);
  } else {
    whole = "0";
    fraction = std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
  }
  fraction.resize(static_cast<std::size_t>(decimals), '0');
  return decimals > 0 ? whole + "." + fraction : whole;
}

template <typename T>
bool reads_back(const std::string& text, T v) {
  if constexpr (std::is_same_v<T, float>)
    return std::strtof(text.c_str(), nullptr) == v;
  else
    return std::strtod(text.c_str(), nullptr) == v;
}

// Of the two decimals next to v at the place of digit `count` (the last
// kept, 0 before the first), the one that reads back, the nearer if both
// do; "" if neither does.
template <typename T>
std::string nearest_reading_back(T v, const Decimal& d, int count,
                                 std::string (*text)(const Decimal&, int), int arg) {
  bool exact_here = count >= static_cast<int>(d.digits.size());
  if (exact_here) return text(d, arg);
  std::string low, high;
  Decimal above;
  if (count > 0) {
    low = text(truncated(d, static_cast<std::size_t>(count)), arg);
    above = next_up(truncated(d, static_cast<std::size_t>(count)));
  } else {
    // Nothing kept: below is 0, which never reads back as v > 0; above is
    // one unit of the place before the first digit.
    above = Decimal{"1", d.exponent - count + 1};
  }
  high = text(above, arg);
  bool low_ok = count > 0 && reads_back(low, v), high_ok = reads_back(high, v);
  if (low_ok && high_ok) {
    // Nearer by the digits dropped: above one half, below it, or just it
    // (trailing zeros are gone), when the even last digit is taken.
    std::string_view rest = std::string_view(d.digits).substr(static_cast<std::size_t>(count));
    if (rest[0] != '5') return rest[0] > '5' ? high : low;
    if (rest.size() > 1) return high;
    return (d.digits[static_cast<std::size_t>(count) - 1] - '0') % 2 == 0 ? low : high;
  }
  return low_ok ? low : high_ok ? high : std::string();
}

std::string scientific_arg(const Decimal& d, int) { return scientific_text(d); }

template <typename T>
std::string special(T v) {
  if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  return std::signbit(v) ? "-0" : "0";
}

// The shortest texts of v > 0, whose exact decimal is d.
template <typename T>
std::string fixed_of(T v, const Decimal& d) {
  // Fewest digits after the point first: that is fewest characters, as a
  // carry into a new whole digit gives a number found with fewer decimals.
  for (int decimals = 0;; ++decimals) {
    std::string s = nearest_reading_back(v, d, d.exponent + 1 + decimals, fixed_text, decimals);
    if (!s.empty()) return s;
  }
}

template <typename T>
std::string scientific_of(T v, const Decimal& d) {
  for (int count = 1;; ++count) {
    std::string s = nearest_reading_back(v, d, count, scientific_arg, 0);
    if (!s.empty()) return s;
  }
}

template <typename T>
std::string fixed_of(T v) {
  if (!std::isfinite(v) || v == 0) return special(v);
  if (v < 0) return "-" + fixed_of(-v);
  return fixed_of(v, exact(v));
}

template <typename T>
std::string scientific_of(T v) {
  if (!std::isfinite(v)) return special(v);
  if (v == 0) return std::signbit(v) ? "-0e+00" : "0e+00";
  if (v < 0) return "-" + scientific_of(-v);
  return scientific_of(v, exact(v));
}

}  // namespace

std::string shortest_fixed(float v) { return fixed_of(v); }
std::string shortest_scientific(float v) { return scientific_of(v); }

std::string shortest(double v) {
  if (!std::isfinite(v) || v == 0) return fixed_of(v);
  if (v < 0) return "-" + shortest(-v);
  Decimal d = exact(v);
  std::string scientific = scientific_of(v, d);
  // Fixed notation has at least the whole digits, or the zeros after the
  // point before the first digit (one fewer after a carry): when that is
  // longer already, it is not looked for, digit by digit, among hundreds.
  int fewest = d.exponent >= 0 ? d.exponent + 1 : std::max(1, -d.exponent);
  if (static_cast<std::size_t>(fewest) > scientific.size()) return scientific;
  std::string fixed = fixed_of(v, d);
  return fixed.size() <= scientific.size() ? fixed : scientific;
}

std::string fixed_decimals(float v, int decimals) {
  if (!std::isfinite(v)) return special(v);
  char buf[256];
  int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
  return n > 0 && static_cast<std::size_t>(n) < sizeof buf ? std::string(buf, n) : std::string();
}

}  // namespace volan::os
