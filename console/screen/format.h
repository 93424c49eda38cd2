// Numbers as the suite shows and reads them: number items, pictures, and the
// decimal fields of a typed line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace volan {

// The shortest decimal digits that read back as the same single-precision
// value: fixed notation from 0.0001 up to below 10,000,000 (with a 0 before
// the point below 1), otherwise with a capital E ("1E+07"). No sign.
std::string shortest_digits(float magnitude);

// A number item: a blank or "-", the digits, one trailing blank (" 244 ").
std::string format_number(float value);

// The number through a picture such as "######.#" or "$$#####.##": rounded as
// it reads in decimal, half away from zero, right-aligned in the picture's
// width; a value too large for the picture is shown in full.
std::string format_picture(std::string_view picture, float value);

// A decimal number field: optional sign, digits, optional point and fraction,
// optional exponent, nothing else. Fails on a value beyond single precision.
enum class NumberError { none, not_a_number, too_large };
struct ParsedNumber {
  float value = 0;
  NumberError error = NumberError::none;
};
ParsedNumber parse_number(std::string_view field);

// The fields of a typed line for a question with the given targets.
enum class FieldKind { number, text };
struct Fields {
  std::vector<std::variant<float, std::string>> values;
  std::string message;  // empty when the line fills every target
};
Fields parse_fields(std::string_view line, const std::vector<FieldKind>& kinds);

std::string_view trim_blanks(std::string_view s);

}  // namespace volan
