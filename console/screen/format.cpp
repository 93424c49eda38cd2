#include "console/screen/format.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "os/decimal.h"

namespace volan {

std::string_view trim_blanks(std::string_view s) {
  auto is_blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string shortest_digits(float magnitude) {
  if (std::isnan(magnitude) || std::isinf(magnitude)) return "OVERFLOW";
  bool fixed = magnitude == 0 || (magnitude >= 0.0001f && magnitude < 1e7f);
  std::string s = fixed ? os::shortest_fixed(magnitude) : os::shortest_scientific(magnitude);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

std::string format_number(float value) {
  if (std::isnan(value)) return " OVERFLOW ";
  std::string sign = std::signbit(value) && value != 0 ? "-" : " ";
  return sign + shortest_digits(std::fabs(value)) + " ";
}

namespace {

// Digits of |value| in plain fixed notation (no exponent), shortest form.
std::string plain_decimal(float magnitude) { return os::shortest_fixed(magnitude); }

// Rounds the decimal text "int.frac" to `decimals` places, half away from
// zero, as a person rounds the number as written.
std::string round_decimal(const std::string& text, int decimals) {
  std::string whole = text, frac;
  if (auto dot = text.find('.'); dot != std::string::npos) {
    whole = text.substr(0, dot);
    frac = text.substr(dot + 1);
  }
  bool round_up = frac.size() > static_cast<size_t>(decimals) && frac[decimals] >= '5';
  frac.resize(decimals, '0');
  std::string digits = whole + frac;
  if (round_up) {
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i < 0)
      digits.insert(digits.begin(), '1');
    else
      ++digits[i];
  }
  std::string int_part = digits.substr(0, digits.size() - decimals);
  size_t nz = int_part.find_first_not_of('0');
  int_part = nz == std::string::npos ? "0" : int_part.substr(nz);
  if (decimals == 0) return int_part;
  return int_part + "." + digits.substr(digits.size() - decimals);
}

}  // namespace

std::string format_picture(std::string_view picture, float value) {
  bool dollar = picture.substr(0, 2) == "$$";
  int decimals = 0;
  if (auto dot = picture.find('.'); dot != std::string_view::npos)
    decimals = static_cast<int>(picture.size() - dot - 1);
  int width = static_cast<int>(picture.size());
  if (std::isnan(value) || std::isinf(value))
    return std::string(width > 8 ? width - 8 : 0, ' ') + "OVERFLOW";
  // Round the number as it reads (2.675 is 2.68), unless its shortest form
  // has no more decimals than the picture: then the exact value is rounded
  // (1708010.25 reads 1708010.2 at its shortest, but is 1708010.25).
  float magnitude = std::fabs(value);
  std::string shortest = plain_decimal(magnitude);
  auto dot = shortest.find('.');
  int shortest_decimals =
      dot == std::string::npos ? 0 : static_cast<int>(shortest.size() - dot - 1);
  std::string body;
  if (shortest_decimals > decimals) {
    body = round_decimal(shortest, decimals);
  } else {
    // Every float is exact within 149 decimals: round those, half away
    // from zero, as a person would (1708010.25 to one decimal is .3).
    body = round_decimal(os::fixed_decimals(magnitude, 150), decimals);
  }
  bool negative = value < 0 && body.find_first_not_of("0.") != std::string::npos;
  if (dollar) body = "$" + body;
  if (negative) body = "-" + body;
  if (static_cast<int>(body.size()) < width) body.insert(0, width - body.size(), ' ');
  return body;
}

ParsedNumber parse_number(std::string_view field) {
  std::string_view s = field;
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Check the whole field against the decimal form before converting it.
  size_t i = 0, int_digits = 0, frac_digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++int_digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++frac_digits;
  }
  if (int_digits + frac_digits == 0) return {0, NumberError::not_a_number};
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t exp_digits = 0;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j, ++exp_digits;
    if (exp_digits == 0) return {0, NumberError::not_a_number};
    i = j;
  }
  if (i != s.size()) return {0, NumberError::not_a_number};

  std::string text(s);
  if (text.front() == '.') text.insert(text.begin(), '0');
  // The text is decimal digits, checked above, and the programs keep the
  // "C" locale, so strtof reads it as from_chars would, rounded once to the
  // nearest single-precision value; unlike from_chars it needs no maths
  // library. Too small reads as the nearest value there is (0 or a tiny
  // one); too large is refused.
  char* end = nullptr;
  float f = std::strtof(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return {0, NumberError::not_a_number};
  if (std::isinf(f)) return {0, NumberError::too_large};
  return {negative ? -f : f, NumberError::none};
}

Fields parse_fields(std::string_view line, const std::vector<FieldKind>& kinds) {
  Fields out;
  size_t n = kinds.size();
  auto refuse = [&](NumberError why) {
    out.values.clear();
    if (why == NumberError::too_large)
      out.message = "NUMBER TOO LARGE, PLEASE TYPE IT AGAIN";
    else if (n == 1)
      out.message = "PLEASE TYPE A NUMBER";
    else
      out.message = "PLEASE TYPE " + std::to_string(n) + " VALUES SEPARATED BY COMMAS";
    return out;
  };
  size_t pos = 0;
  for (size_t k = 0; k < n; ++k) {
    bool last = k + 1 == n;
    if (pos > line.size()) return refuse(NumberError::not_a_number);
    size_t comma_at = line.find(',', pos);
    if (last && kinds[k] == FieldKind::text) {
      // The last text target keeps the rest of the line, commas included.
      out.values.emplace_back(std::string(trim_blanks(line.substr(pos))));
      pos = std::string_view::npos;
      break;
    }
    std::string_view field = line.substr(
        pos, comma_at == std::string_view::npos ? std::string_view::npos : comma_at - pos);
    field = trim_blanks(field);
    if (kinds[k] == FieldKind::text) {
      out.values.emplace_back(std::string(field));
    } else {
      ParsedNumber p = parse_number(field);
      if (p.error != NumberError::none) return refuse(p.error);
      out.values.emplace_back(p.value);
    }
    if (comma_at == std::string_view::npos) {
      if (!last) return refuse(NumberError::not_a_number);  // too few fields
      pos = std::string_view::npos;
    } else {
      if (last) return refuse(NumberError::not_a_number);  // surplus after a number
      pos = comma_at + 1;
    }
  }
  return out;
}

}  // namespace volan
