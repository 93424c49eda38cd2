// Number items and pictures. The input's first four bytes are the number
// (its single-precision bits, least significant byte first), the rest the
// picture. A number item reads back as the very same value; a picture shows
// the value rounded to the picture's decimals, never cut.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/screen/format.h"
#include "fuzz/check.h"

using namespace volan;

namespace {

void check_number_item(float value) {
  std::string item = format_number(value);
  FUZZ_CHECK(item.size() >= 3 && item.back() == ' ');
  if (std::isnan(value)) {
    FUZZ_CHECK(item == " OVERFLOW ");
    return;
  }
  FUZZ_CHECK(item[0] == (value < 0 ? '-' : ' '));
  if (std::isinf(value)) {
    FUZZ_CHECK(item.substr(1) == "OVERFLOW ");
    return;
  }
  // The digits read back as the same single-precision value ...
  std::string_view digits = trim_blanks(item);
  ParsedNumber back = parse_number(digits);
  FUZZ_CHECK(back.error == NumberError::none);
  FUZZ_CHECK(back.value == value);
  // ... in fixed notation from 0.0001 up to below 10,000,000, with no more
  // significant digits than single precision ever needs.
  float magnitude = std::fabs(value);
  bool fixed = magnitude == 0 || (magnitude >= 0.0001f && magnitude < 1e7f);
  FUZZ_CHECK((digits.find('E') == std::string_view::npos) == fixed);
  std::string mantissa(digits.substr(0, digits.find('E')));
  std::size_t first = mantissa.find_first_of("123456789");
  std::size_t last = mantissa.find_last_of("123456789");
  if (first != std::string::npos) {
    std::size_t significant = last - first + 1;
    if (first < mantissa.find('.') && mantissa.find('.') < last) --significant;
    FUZZ_CHECK(significant <= 9);
  }
}

void check_picture(std::string_view picture, float value) {
  std::string shown = format_picture(picture, value);
  const std::size_t width = picture.size();
  FUZZ_CHECK(shown.size() >= width);
  if (shown.size() > width) FUZZ_CHECK(shown[0] != ' ');
  if (!std::isfinite(value)) {
    FUZZ_CHECK(trim_blanks(shown) == "OVERFLOW");
    return;
  }
  std::size_t dot = picture.find('.');
  std::size_t decimals = dot == std::string_view::npos ? 0 : width - dot - 1;
  bool dollar = picture.substr(0, 2) == "$$";

  // Blanks, then "-" for a negative value, "$" for a money picture, digits,
  // and the picture's decimals after a point.
  std::string_view body = trim_blanks(shown);
  FUZZ_CHECK(body.size() + (shown.size() - body.size()) == shown.size());
  FUZZ_CHECK(shown.substr(shown.size() - body.size()) == body);
  bool negative = !body.empty() && body[0] == '-';
  if (negative) body.remove_prefix(1);
  FUZZ_CHECK(!body.empty() && (body[0] == '$') == dollar);
  if (dollar) body.remove_prefix(1);
  std::size_t point = body.find('.');
  if (decimals == 0) {
    FUZZ_CHECK(point == std::string_view::npos);
  } else {
    FUZZ_CHECK(point != std::string_view::npos && body.size() - point - 1 == decimals);
  }
  std::string_view whole = body.substr(0, point);
  FUZZ_CHECK(!whole.empty() && whole.find_first_not_of("0123456789") == std::string_view::npos);
  FUZZ_CHECK(whole.size() == 1 || whole[0] != '0');
  if (point != std::string_view::npos)
    FUZZ_CHECK(body.substr(point + 1).find_first_not_of("0123456789") == std::string_view::npos);

  // The value as shown is the value, rounded to the last place shown.
  long double read = std::strtold(std::string(body).c_str(), nullptr);
  long double exact = std::fabs(static_cast<long double>(value));
  long double half_place = 0.5L * std::pow(10.0L, -static_cast<long double>(decimals));
  long double half_ulp = 0.5L * (std::nextafter(std::fabs(value), INFINITY) - std::fabs(value));
  FUZZ_CHECK(std::fabs(read - exact) <= half_place * (1 + 1e-15L) + half_ulp);
  FUZZ_CHECK(negative == (value < 0 && read != 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::uint32_t bits =
      data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24;
  float value;
  std::memcpy(&value, &bits, sizeof value);
  check_number_item(value);
  check_picture(fuzz::as_text(data + 4, size - 4).substr(0, 400), value);
  return 0;
}
