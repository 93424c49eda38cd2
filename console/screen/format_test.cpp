/*
 * Checks how numbers are shown and read: number items, pictures, single number fields and whole
 * typed lines. Most tests walk a table of inputs with the exact text, value or error expected, and
 * add the input to a failure's message so the row can be found. One test sends numbers through
 * both directions, formatting and then parsing, to show that no precision is lost between them.
 */
#include "console/screen/format.h"

#include <gtest/gtest.h>

#include <cmath>

namespace volan {
namespace {

// The rows sit at the edges of the fixed range: 0.0001 and 9999999 are still written out, while
// 0.00001 and 1e7 take an exponent. Negative zero has its sign bit set but shows as " 0 ", because
// the sign is dropped for a value equal to zero.
TEST(NumberItem, SignDigitsAndTrailingBlank) {
  struct {
    float value;
    const char* shown;
  } cases[] = {
      {244, " 244 "},
      {0, " 0 "},
      {-2, "-2 "},
      {3.5f, " 3.5 "},
      {0.5f, " 0.5 "},
      {1e7f, " 1E+07 "},
      {1.0f / 3, " 0.33333334 "},
      {9999999, " 9999999 "},
      {0.0001f, " 0.0001 "},
      {0.00001f, " 1E-05 "},
      {-0.0f, " 0 "},
      {3.0033333f, " 3.0033333 "},
      {1.5e-5f, " 1.5E-05 "},
      {123456.7f, " 123456.7 "},
  };
  for (const auto& c : cases) EXPECT_EQ(format_number(c.value), c.shown) << c.value;
}

// Rounding starts from the shortest decimal form when that has more decimals than the picture:
// 2.675f lies just below 2.675 but still gives 2.68. For 99999.95f the digits 999999 are rounded
// up, every 9 turns to 0 and a 1 goes in front, giving 100000.0. At its shortest 1708010.25f has
// only one decimal, so one place is rounded from the exact value, giving .3. A result that rounds
// to zero, such as -0.04 to one place, loses its minus sign.
TEST(Picture, RoundsAsWrittenAndAligns) {
  struct {
    const char* picture;
    float value;
    const char* shown;
  } cases[] = {
      // The materials worksheet's own values.
      {"######.#", 108.12f / 36, "     3.0"},
      {"######.#", 854, "   854.0"},
      {"######.#", 0.5f, "     0.5"},
      {"######.#", 711.6667f, "   711.7"},
      {"######.#", 0.47444f, "     0.5"},
      {"######.#", 0.79074f, "     0.8"},
      {"$$#####.##", 10, "    $10.00"},
      {"$$#####.##", 8.54f, "     $8.54"},
      {"$$#####.##", 18.9778f, "    $18.98"},
      {"$$#####.##", 37.5178f, "    $37.52"},
      {"$$#####.##", 18.54f, "    $18.54"},
      {"$$#####.##", 0, "     $0.00"},
      // Half away from zero, as the number reads in decimal.
      {"###.##", 0.125f, "  0.13"},
      {"###.##", 2.675f, "  2.68"},
      {"######.#", 0.05f, "     0.1"},
      {"######.#", 0.04f, "     0.0"},
      {"######.#", 999999.94f, "999999.9"},
      {"######.#", 99999.95f, "100000.0"},
      // Too large for the picture: shown in full, never cut.
      {"######.#", 1000000, "1000000.0"},
      {"$$#####.##", 1000000, "$1000000.00"},
      {"$$#####.##", 1708010.25f, "$1708010.25"},
      {"######.#", 1708010.25f, "1708010.3"},
      {"######.#", 0.25f, "     0.3"},
      {"#", 2.5f, "3"},
      {"$$#####.##", 0.1f, "     $0.10"},
      // Many decimals: every one of them from the exact value.
      {"#.##########", 0.5f, "0.5000000000"},
      {"######.#", 1e20f, "100000002004087734272.0"},
      // Negative: the sign just before the first digit or the dollar.
      {"######.#", -3.25f, "    -3.3"},
      {"$$#####.##", -5, "    -$5.00"},
      {"######.#", -0.04f, "     0.0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format_picture(c.picture, c.value), c.shown) << c.picture << " " << c.value;
}

// The picture is 132 characters wide, but the result takes 163: a sign, 31 whole digits, the point
// and 130 decimals. It therefore gets no padding, and the first 33 characters run up to and
// include the point.
TEST(Picture, LongPicturesAreWrittenInFull) {
  std::string picture = "#." + std::string(130, '#');
  std::string shown = format_picture(picture, -2.5e30f);
  EXPECT_EQ(shown.substr(0, 33), "-2499999962060801823777398718464.");
  EXPECT_EQ(shown.size(), 33u + 130u);
  EXPECT_EQ(shown.find_first_not_of("-0123456789."), std::string::npos);
}

// The field's form is checked before strtof sees it, which is why "nan", "inf" and "0x10" are
// refused although strtof would read them. Too small is no error: 1e-45 becomes the smallest value
// above zero and 1e-50 becomes 0. 1e39 is past the largest single-precision value, so it is too
// large.
TEST(ParseNumber, DecimalFieldsOnly) {
  struct {
    const char* field;
    NumberError error;
    float value;
  } cases[] = {
      {"3", NumberError::none, 3},
      {"3.0", NumberError::none, 3},
      {"-2.5", NumberError::none, -2.5f},
      {"+4", NumberError::none, 4},
      {".5", NumberError::none, 0.5f},
      {"5.", NumberError::none, 5},
      {"1E+07", NumberError::none, 1e7f},
      {"2e-3", NumberError::none, 0.002f},
      {"-0", NumberError::none, 0},
      {"1e-45", NumberError::none, 1e-45f},
      {"1e-50", NumberError::none, 0},
      {"1e39", NumberError::too_large, 0},
      {"", NumberError::not_a_number, 0},
      {"abc", NumberError::not_a_number, 0},
      {"3a", NumberError::not_a_number, 0},
      {"1e", NumberError::not_a_number, 0},
      {"nan", NumberError::not_a_number, 0},
      {"inf", NumberError::not_a_number, 0},
      {"0x10", NumberError::not_a_number, 0},
      {"1 2", NumberError::not_a_number, 0},
      {".", NumberError::not_a_number, 0},
      {"-", NumberError::not_a_number, 0},
      {"$5", NumberError::not_a_number, 0},
  };
  for (const auto& c : cases) {
    ParsedNumber p = parse_number(c.field);
    EXPECT_EQ(p.error, c.error) << c.field;
    // The value column of a refused row is not compared.
    if (c.error == NumberError::none) {
      EXPECT_EQ(p.value, c.value) << c.field;
    }
  }
}

TEST(ParseNumber, FormattedNumbersReadBackExactly) {
  // 16777217 is 2^24 + 1, which single precision cannot hold, so the literal is already 16777216
  // before it is formatted.
  for (float x : {1.0f / 3, 3.0033333f, 1e7f, 1.5e-5f, 123456.79f, 0.1f, 16777217.0f, 3e38f}) {
    std::string item = format_number(x);
    // The blanks around a number item must go first, since parse_number accepts none.
    ParsedNumber p = parse_number(trim_blanks(item));
    EXPECT_EQ(p.error, NumberError::none) << item;
    EXPECT_EQ(p.value, x) << item;
  }
}

// A number as last target refuses a surplus comma, so "1,2" fails for one number, while a text
// there takes the rest of the line. "1," does reach its second field, but that field is empty and
// no number. An empty line still fills a single text target, with an empty string.
TEST(Fields, SplitAtCommasIntoTargets) {
  using K = FieldKind;
  struct Case {
    const char* line;
    std::vector<K> kinds;
    bool ok;
    std::vector<std::variant<float, std::string>> values;
  } cases[] = {
      {"3", {K::number}, true, {3.0f}},
      {" 7 ", {K::number}, true, {7.0f}},
      {"2.5", {K::number}, true, {2.5f}},
      {"abc", {K::number}, false, {}},
      {"", {K::number}, false, {}},
      {"1,2", {K::number, K::number}, true, {1.0f, 2.0f}},
      {" 1 , 2 ", {K::number, K::number}, true, {1.0f, 2.0f}},
      {"1", {K::number, K::number}, false, {}},
      {"1,", {K::number, K::number}, false, {}},
      {"1,2,3", {K::number, K::number}, false, {}},
      {"1,2", {K::number}, false, {}},
      // The last text target keeps the rest of the line, commas included.
      {"  PLACEMATS, BLUE  ", {K::text}, true, {std::string("PLACEMATS, BLUE")}},
      {"", {K::text}, true, {std::string("")}},
      {"4,A,B", {K::number, K::text}, true, {4.0f, std::string("A,B")}},
      {"A,5", {K::text, K::number}, true, {std::string("A"), 5.0f}},
  };
  for (const Case& c : cases) {
    Fields f = parse_fields(c.line, c.kinds);
    // An empty message is the only sign of success, so it is checked before the values.
    EXPECT_EQ(f.message.empty(), c.ok) << c.line;
    if (c.ok) {
      EXPECT_EQ(f.values, c.values) << c.line;
    }
  }
}

TEST(Fields, MessagesSayWhatIsWanted) {
  EXPECT_EQ(parse_fields("x", {FieldKind::number}).message, "PLEASE TYPE A NUMBER");
  EXPECT_EQ(parse_fields("1", {FieldKind::number, FieldKind::number}).message,
            "PLEASE TYPE 2 VALUES SEPARATED BY COMMAS");
  // 1e40 is well formed but out of range, and that message is chosen before the number of targets
  // is looked at.
  EXPECT_EQ(parse_fields("1e40", {FieldKind::number}).message,
            "NUMBER TOO LARGE, PLEASE TYPE IT AGAIN");
}

}  // namespace
}  // namespace volan
