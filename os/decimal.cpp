#include "os/decimal.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#if VOLAN_DECIMAL_FMT
#include <fmt/format.h>

#include <cstdint>
#else
#include <charconv>
#endif

namespace volan::os {

#if VOLAN_DECIMAL_FMT

namespace {

// The shortest digits of v > 0 (finite): d1 d2 ... dn with the value
// d1.d2...dn x 10^exponent, and `whole` when they stand for a whole number
// with zeros after them (exponent >= n - 1). libfmt's Dragonbox finds them:
// of the fewest digits that read back, the nearest, the even one of two.
struct Digits {
  char text[24];
  int count = 0;
  int exponent = 0;
  bool whole = false;
};

template <typename T>
Digits digits_of(T v) {
  auto found = fmt::detail::dragonbox::to_decimal(v);
  std::uint64_t significand = found.significand;
  int power = found.exponent;
  while (significand % 10 == 0) {
    significand /= 10;
    ++power;
  }
  Digits d;
  int n = fmt::detail::count_digits(significand);
  // From the last digit back, two at a time.
  static constexpr char pairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839404142434445"
      "46474849"
      "50515253545556575859606162636465666768697071727374757677787980818283848586878889909192939495"
      "96979899";
  int at = n;
  for (; significand >= 100; significand /= 100) {
    at -= 2;
    std::memcpy(d.text + at, pairs + 2 * (significand % 100), 2);
  }
  if (significand >= 10) {
    at -= 2;
    std::memcpy(d.text + at, pairs + 2 * significand, 2);
  } else {
    d.text[--at] = static_cast<char>('0' + significand);
  }
  d.count = n;
  d.exponent = power + n - 1;
  d.whole = power >= 0;
  return d;
}

// Text built in a buffer: the numbers' texts are short (a whole float in
// fixed notation, the longest, is 39 digits).
class Text {
 public:
  void put(char c) { buf_[size_++] = c; }
  void put(const char* s, int n) {
    std::memcpy(buf_ + size_, s, static_cast<std::size_t>(n));
    size_ += n;
  }
  void zeros(int n) {
    std::memset(buf_ + size_, '0', static_cast<std::size_t>(n));
    size_ += n;
  }
  int size() const { return size_; }
  std::string str() const { return std::string(buf_, static_cast<std::size_t>(size_)); }

 private:
  char buf_[400];
  int size_ = 0;
};

void put_scientific(Text& t, const Digits& d) {
  t.put(d.text[0]);
  if (d.count > 1) {
    t.put('.');
    t.put(d.text + 1, d.count - 1);
  }
  t.put('e');
  int e = d.exponent;
  t.put(e < 0 ? '-' : '+');
  if (e < 0) e = -e;
  if (e >= 100) t.put(static_cast<char>('0' + e / 100));
  t.put(static_cast<char>('0' + e / 10 % 10));
  t.put(static_cast<char>('0' + e % 10));
}

// A whole number below 2^128 exactly, digit for digit.
template <typename T>
void put_whole(Text& t, T v) {
  auto n = static_cast<unsigned __int128>(v);
  char reversed[40];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + static_cast<int>(n % 10));
    n /= 10;
  } while (n != 0);
  while (count > 0) t.put(reversed[--count]);
}

// Fixed notation: the digits about the point; a whole number as it is
// exactly, since every text of it has its whole digits and the exact ones
// are the nearest.
template <typename T>
void put_fixed(Text& t, T v, const Digits& d) {
  if (d.whole) return put_whole(t, v);
  int before = d.exponent + 1;  // digits before the point
  if (before > 0) {
    t.put(d.text, before);
    t.put('.');
    t.put(d.text + before, d.count - before);
  } else {
    t.put("0.", 2);
    t.zeros(-before);
    t.put(d.text, d.count);
  }
}

template <typename T>
bool special(Text& t, T v, bool scientific) {
  if (v != v) {
    if (std::signbit(v)) t.put('-');
    t.put("nan", 3);
  } else if (v == 0) {
    if (std::signbit(v)) t.put('-');
    t.put(scientific ? "0e+00" : "0", scientific ? 5 : 1);
  } else if (v - v != 0) {  // infinite
    if (v < 0) t.put('-');
    t.put("inf", 3);
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::string shortest_fixed(float v) {
  Text t;
  if (special(t, v, false)) return t.str();
  if (v < 0) t.put('-'), v = -v;
  put_fixed(t, v, digits_of(v));
  return t.str();
}

std::string shortest_scientific(float v) {
  Text t;
  if (special(t, v, true)) return t.str();
  if (v < 0) t.put('-'), v = -v;
  put_scientific(t, digits_of(v));
  return t.str();
}

std::string shortest(double v) {
  Text t;
  if (special(t, v, false)) return t.str();
  if (v < 0) t.put('-'), v = -v;
  Digits d = digits_of(v);
  int scientific = d.count + (d.count > 1) + (d.exponent <= -100 || d.exponent >= 100 ? 5 : 4);
  // Fixed notation's length: the whole digits (a whole number's exact
  // digits are as many, or one fewer where its shortest ones carried into
  // a new digit), or the point and zeros before the digits.
  int fixed = d.whole              ? d.exponent + 1
              : d.exponent + 1 > 0 ? d.count + 1
                                   : d.count + 1 - d.exponent;
  if (fixed - (d.whole ? 1 : 0) > scientific) {
    put_scientific(t, d);
    return t.str();
  }
  Text f;
  put_fixed(f, v, d);
  if (f.size() <= scientific) {
    t.put(f.str().c_str(), f.size());
  } else {
    put_scientific(t, d);
  }
  return t.str();
}

#else

// Without libfmt, the C++ library's writer, which gives the same digits (and
// loads the maths library, for its rounding mode).
namespace {

template <typename T, typename... Format>
std::string library_text(T v, Format... format) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, format...);
  return std::string(buf, r.ptr);
}

}  // namespace

std::string shortest_fixed(float v) { return library_text(v, std::chars_format::fixed); }
std::string shortest_scientific(float v) { return library_text(v, std::chars_format::scientific); }
std::string shortest(double v) { return library_text(v); }

#endif

std::string fixed_decimals(float v, int decimals) {
  if (v != v) return std::signbit(v) ? "-nan" : "nan";
  if (v - v != 0) return v < 0 ? "-inf" : "inf";
  char buf[256];
  int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
  return n > 0 && static_cast<std::size_t>(n) < sizeof buf ? std::string(buf, n) : std::string();
}

}  // namespace volan::os
