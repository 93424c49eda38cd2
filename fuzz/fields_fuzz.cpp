// The fields of a typed line. The input's first line names the targets, one
// letter each ("N" a number, any other a text; at most six); the rest of the
// input is the typed line (at most 255 characters, the longest typed line).
// Each number field is checked against the decimal form and C's own reading
// of it, and the whole line against how many fields the targets take.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "console/screen/format.h"
#include "fuzz/check.h"

using namespace volan;

namespace {

// What a number field must read as: the decimal form, as C reads it in
// single precision, refused when it lies beyond the largest value.
ParsedNumber expected_number(const std::string& field) {
  static const std::regex decimal("[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?");
  if (!std::regex_match(field, decimal)) return {0, NumberError::not_a_number};
  errno = 0;
  float value = std::strtof(field.c_str(), nullptr);
  if (errno == ERANGE && std::isinf(value)) return {0, NumberError::too_large};
  return {value, NumberError::none};
}

void check_number(const std::string& field) {
  ParsedNumber got = parse_number(field);
  ParsedNumber want = expected_number(field);
  FUZZ_CHECK(got.error == want.error);
  if (got.error != NumberError::none) return;
  FUZZ_CHECK(std::isfinite(got.value));
  FUZZ_CHECK(got.value == want.value);
  FUZZ_CHECK(std::signbit(got.value) == std::signbit(want.value));
}

std::vector<std::string> split_at_commas(std::string_view line) {
  std::vector<std::string> pieces;
  for (;;) {
    std::size_t comma = line.find(',');
    pieces.emplace_back(line.substr(0, comma));
    if (comma == std::string_view::npos) return pieces;
    line.remove_prefix(comma + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::as_text(data, size);
  std::size_t end = input.find('\n');
  std::string_view letters = input.substr(0, std::min<std::size_t>(end, 6));
  std::string line(end == std::string_view::npos ? "" : input.substr(end + 1, 255));
  std::vector<FieldKind> kinds;
  for (char c : letters) kinds.push_back(c == 'N' ? FieldKind::number : FieldKind::text);
  if (kinds.empty()) kinds.push_back(FieldKind::number);
  const std::size_t n = kinds.size();

  std::vector<std::string> pieces = split_at_commas(line);
  for (const std::string& piece : pieces) check_number(std::string(trim_blanks(piece)));

  // The line fills the targets when it has a field for each (the last text
  // target takes the rest, commas and all) and every number field reads.
  bool last_is_text = kinds.back() == FieldKind::text;
  bool count_fits = last_is_text ? pieces.size() >= n : pieces.size() == n;
  bool too_large = false, not_a_number = false;
  for (std::size_t k = 0; k < n && k < pieces.size(); ++k) {
    if (kinds[k] != FieldKind::number) continue;
    NumberError e = parse_number(trim_blanks(pieces[k])).error;
    too_large = too_large || e == NumberError::too_large;
    not_a_number = not_a_number || e == NumberError::not_a_number;
  }

  Fields fields = parse_fields(line, kinds);
  if (!count_fits || too_large || not_a_number) {
    FUZZ_CHECK(fields.values.empty());
    FUZZ_CHECK(fields.message == "PLEASE TYPE A NUMBER" ||
               fields.message == "NUMBER TOO LARGE, PLEASE TYPE IT AGAIN" ||
               fields.message ==
                   "PLEASE TYPE " + std::to_string(n) + " VALUES SEPARATED BY COMMAS");
    // Too large is said only of a number that is, and whenever it is the
    // line's only fault.
    if (fields.message == "NUMBER TOO LARGE, PLEASE TYPE IT AGAIN") FUZZ_CHECK(too_large);
    if (count_fits && !not_a_number)
      FUZZ_CHECK(fields.message == "NUMBER TOO LARGE, PLEASE TYPE IT AGAIN");
    return 0;
  }
  FUZZ_CHECK(fields.message.empty());
  FUZZ_CHECK(fields.values.size() == n);
  for (std::size_t k = 0; k < n; ++k) {
    if (kinds[k] == FieldKind::number) {
      FUZZ_CHECK(std::holds_alternative<float>(fields.values[k]));
      FUZZ_CHECK(std::get<float>(fields.values[k]) == parse_number(trim_blanks(pieces[k])).value);
    } else {
      FUZZ_CHECK(std::holds_alternative<std::string>(fields.values[k]));
      std::string want(trim_blanks(pieces[k]));
      if (k + 1 == n) {
        // The last text keeps the rest of the line from its field on.
        std::size_t from = 0;
        for (std::size_t j = 0; j < k; ++j) from += pieces[j].size() + 1;
        want = std::string(trim_blanks(std::string_view(line).substr(from)));
      }
      FUZZ_CHECK(std::get<std::string>(fields.values[k]) == want);
    }
  }
  return 0;
}
