/*
 * Checks the design arithmetic without a screen, mostly through tables of cases whose failure
 * messages print the input. The pattern tests look at pattern_columns in two ways: coloured
 * flattens its result into a 40-character row, which loses order and duplicates, so a separate
 * test compares the raw list.
 */
#include "twoshuttle/design.h"

#include <gtest/gtest.h>

#include <string>

namespace volan::twoshuttle {
namespace {

// The 40 design columns as a string: '#' for a column the letters colour.
std::string coloured(std::string_view repeat, std::string_view letters) {
  // Columns count from 1, hence c - 1; at() throws for a column outside 1 to 40, so a stray one
  // fails the test instead of writing past the string.
  std::string row(design_columns, '.');
  for (int c : pattern_columns(repeat, letters)) row.at(c - 1) = '#';
  return row;
}

std::string times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The expected rows are built from one repeat's marks times the number of whole repeats, so a
// remainder such as column 40 has to be added by hand.
TEST(PatternColumns, FollowTheBlocksOfTheRepeat) {
  struct Case {
    std::string repeat;
    const char* letters;
    std::string expected;
  } cases[] = {
      // Blocks 1 2 3 2 1, eight repeats.
      {"ABCBA", "B", times(".#.#.", 8)},
      {"ABCBA", "AC", times("#.#.#", 8)},
      {"ABCBA", "CA", times("#.#.#", 8)},
      {"ABCBA", "ABC", times("#####", 8)},
      {"ABCBA", "", times(".....", 8)},
      {"ABCBA", "D", times(".....", 8)},
      // Thirteen repeats of three fill 39 columns; column 40 is never coloured.
      {"ABC", "ABC", std::string(39, '#') + "."},
      {"ABC", "B", times(".#.", 13) + "."},
      // One repeat as wide as the design, and repeats wider than it.
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN", "A", "#.........................#............."},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO", std::string(40, '.')},
      {std::string(50, 'A'), "A", std::string(40, '.')},
      // A small letter is a block of its own.
      {"ABCBA", "b", times(".....", 8)},
      {"abcba", "B", times(".....", 8)},
      {"abcba", "b", times(".#.#.", 8)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(coloured(c.repeat, c.letters), c.expected) << c.repeat << " / " << c.letters;
}

TEST(PatternColumns, DrawInLetterThenRepeatThenPositionOrder) {
  // Positions 2 and 4 of the repeat, then 5 more for each of the eight repeats.
  std::vector<int> expected = {2, 4, 7, 9, 12, 14, 17, 19, 22, 24, 27, 29, 32, 34, 37, 39};
  EXPECT_EQ(pattern_columns("ABCBA", "B"), expected);
  // A repeated letter draws its cells again.
  std::vector<int> twice = pattern_columns("ABC", "AA");
  // Thirteen repeats hold one A each, so two passes give 26 entries, and index 13 starts the
  // second pass at column 1 again.
  EXPECT_EQ(twice.size(), 26u);
  EXPECT_EQ(twice[13], 1);
}

TEST(Design, RepeatCountAndBlockNumbers) {
  EXPECT_EQ(repeat_count(5), 8);
  EXPECT_EQ(repeat_count(3), 13);
  EXPECT_EQ(repeat_count(40), 1);
  // Integer division gives 0 here, which is what keeps a repeat wider than the design from drawing
  // anything.
  EXPECT_EQ(repeat_count(41), 0);
  EXPECT_EQ(block_number('A'), 1);
  EXPECT_EQ(block_number('C'), 3);
  EXPECT_EQ(block_number('a'), 33);
}

// The limit is tested on both sides, 50 letters and 51; a 50-letter repeat is accepted although it
// is too wide to draw.
TEST(Design, RepeatsThatCannotBeUsed) {
  EXPECT_NE(repeat_refusal(""), "");
  EXPECT_NE(repeat_refusal(std::string(51, 'A')), "");
  EXPECT_EQ(repeat_refusal(std::string(50, 'A')), "");
  EXPECT_EQ(repeat_refusal("A"), "");
}

TEST(Design, ColourNumbersRoundHalfAwayFromZero) {
  struct Case {
    float typed;
    bool in_range;
    int used;
  } cases[] = {
      {0, true, 0},    {15, true, 15},  {14.6f, true, 15},   {14.5f, true, 15}, {14.4f, true, 14},
      {0.5f, true, 1}, {16, false, 16}, {15.01f, false, 15}, {-1, false, -1},   {-0.01f, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(colour_in_range(c.typed), c.in_range) << c.typed;
    // The rounded value is compared only for numbers in range, as the designer rounds a number
    // only after accepting it; the last field of the refused cases is not checked.
    if (c.in_range) {
      EXPECT_EQ(colour_number(c.typed), c.used) << c.typed;
    }
  }
}

TEST(Design, RowsThatCanBeChanged) {
  for (float ok : {1.0f, 5.0f, 19.0f}) EXPECT_TRUE(is_design_row(ok)) << ok;
  // Covers both sides of the range as well as fractions inside it, since 5.5 lies between 1 and 19
  // but names no row.
  for (float bad : {0.0f, 20.0f, -1.0f, 5.5f, 0.5f, 19.5f, 100.0f})
    EXPECT_FALSE(is_design_row(bad)) << bad;
}

TEST(Design, ColourNames) {
  EXPECT_STREQ(colour_names[0], "black");
  EXPECT_STREQ(colour_names[7], "white");
  EXPECT_STREQ(colour_names[15], "high intensity white");
}

}  // namespace
}  // namespace volan::twoshuttle
