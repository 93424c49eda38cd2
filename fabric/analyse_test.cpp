#include "fabric/analyse.h"

#include <gtest/gtest.h>

namespace volan::fabric {
namespace {

using Rows = std::vector<std::string>;

TEST(AnalyseFabric, WorkedExample) {
  Rows rows{"1212", "2121", "1212"};
  FabricAnalysis a = analyse_fabric(rows);
  EXPECT_EQ(a.pattern_width, 4);
  EXPECT_EQ(a.mark_sequences, (Rows{"212", "121"}));
  EXPECT_EQ(a.harness_of_column, (std::vector<int>{2, 1, 2, 1}));
  EXPECT_EQ(a.treadle_of_row, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(a.first_row_of_treadle, (std::vector<int>{1, 2}));
  EXPECT_EQ(a.tie_up, (Rows{" O", "O "}));
  EXPECT_EQ(draft_lines(rows, a), (Rows{
                                      "X X :X ",
                                      " X X: X",
                                      "X X :X ",
                                      "----+--",
                                      "X X :O ",
                                      " X X: O",
                                  }));
}

// Threading, treadling and tie-up of small patterns; each tie-up row is one
// harness, lowest harness first.
TEST(AnalyseFabric, Cases) {
  struct Case {
    const char* what;
    Rows rows;
    std::vector<int> harness_of_column;
    std::vector<int> treadle_of_row;
    Rows tie_up;
  } cases[] = {
      {"no rows", {}, {}, {}, {}},
      {"one repeated row needs one treadle",
       {"1122", "1122", "1122"},
       {2, 2, 1, 1},
       {1, 1, 1},
       {" ", "O"}},
      // Columns 1 and 8 read 1, 2, 1 upward; every column between differs.
      {"identical columns far apart",
       {"11221211", "21122112", "12112211"},
       {1, 7, 6, 5, 4, 3, 2, 1},
       {1, 2, 3},
       {"O O", "OOO", " O ", "O  ", "  O", " OO", "OO "}},
      {"rows differing only beyond the pattern width",
       {"12", "121", "12", "1211"},
       {2, 1},
       {1, 2, 1, 3},
       {"   ", "OOO"}},
      // A blank and a letter are marks of their own in the comparisons, and
      // neither raises a harness.
      {"other characters inside a row",
       {"1 21", "1a21", "1 21"},
       {1, 3, 2, 1},
       {1, 2, 1},
       {"OO", "  ", "  "}},
      // Column 4 is reached by rows 1 and 3 only. Each treadle raises the
      // harnesses its own row shows the warp on: row 2 has no crossing at
      // column 4, and row 3 shows the warp there.
      {"rows shorter than row 1",
       {"1212", "12", "2121"},
       {4, 3, 2, 1},
       {1, 2, 3},
       {"  O", "O  ", "  O", "OO "}},
      {"a row longer than row 1 adds no columns", {"21", "2112"}, {2, 1}, {1, 2}, {"OO", "  "}},
  };
  for (const Case& c : cases) {
    FabricAnalysis a = analyse_fabric(c.rows);
    EXPECT_EQ(a.harness_of_column, c.harness_of_column) << c.what;
    EXPECT_EQ(a.treadle_of_row, c.treadle_of_row) << c.what;
    EXPECT_EQ(a.tie_up, c.tie_up) << c.what;
    EXPECT_EQ(a.harness_count(), static_cast<int>(c.tie_up.size())) << c.what;
    for (const std::string& tie : a.tie_up)
      EXPECT_EQ(static_cast<int>(tie.size()), a.treadle_count()) << c.what;
  }
}

TEST(DraftLines, EmptyPatternIsTheDividingCrossAlone) {
  EXPECT_EQ(draft_lines({}, analyse_fabric({})), (Rows{"+"}));
}

TEST(DraftLines, UnknownCharactersAndShortRowsDrawNothing) {
  Rows rows{"1 21", "12", "1a21", "1212"};
  FabricAnalysis a = analyse_fabric(rows);
  EXPECT_EQ(draft_lines(rows, a), (Rows{
                                      "X X :   X",
                                      "X X:  X ",
                                      "X : X  ",
                                      "X X:X   ",
                                      "----+----",
                                      "X   :OOOO",
                                      " X  :    ",
                                      "  X :   O",
                                      "   X:O O ",
                                  }));
}

TEST(DraftLines, RowsDifferingBeyondTheWidthDrawAlikeOnTreadlesOfTheirOwn) {
  Rows rows{"12", "121"};
  EXPECT_EQ(draft_lines(rows, analyse_fabric(rows)),
            (Rows{"X : X", "X :X ", "--+--", "X :OO", " X:  "}));
}

// A diagonal of warp marks: every column and every row differs from all the
// others, so 40 harnesses and 40 treadles are found and listed in full.
TEST(AnalyseFabric, MoreThanThirtyTwoHarnessesAndTreadles) {
  constexpr int n = 40;
  Rows rows;
  for (int r = 1; r <= n; ++r) {
    std::string row(n, weft_mark);
    row[r - 1] = warp_mark;
    rows.push_back(row);
  }
  FabricAnalysis a = analyse_fabric(rows);
  ASSERT_EQ(a.harness_count(), n);
  ASSERT_EQ(a.treadle_count(), n);
  for (int c = 1; c <= n; ++c) EXPECT_EQ(a.harness_of_column[c - 1], n + 1 - c);
  for (int r = 1; r <= n; ++r) EXPECT_EQ(a.treadle_of_row[r - 1], r);
  // Harness h carries column n + 1 - h, which row n + 1 - h alone shows the warp on.
  for (int h = 1; h <= n; ++h) {
    std::string expected(n, ' ');
    expected[n - h] = 'O';
    EXPECT_EQ(a.tie_up[h - 1], expected) << "harness " << h;
  }
  Rows lines = draft_lines(rows, a);
  ASSERT_EQ(lines.size(), 2u * n + 1);
  for (int r = 1; r <= n; ++r) {
    std::string expected(2 * n + 1, ' ');
    expected[r - 1] = 'X';
    expected[n] = ':';
    expected[n + r] = 'X';
    EXPECT_EQ(lines[n - r], expected) << "row " << r;
  }
  EXPECT_EQ(lines[n], std::string(n, '-') + "+" + std::string(n, '-'));
  for (int h = 1; h <= n; ++h) {
    std::string expected(n, ' ');
    expected[n - h] = 'X';
    EXPECT_EQ(lines[2 * n + 1 - h], expected + ":" + a.tie_up[h - 1]) << "harness " << h;
  }
}

// No limit of 80 columns: a row of 200 crossings is threaded in full.
TEST(AnalyseFabric, WiderThanEightyColumns) {
  std::string row;
  for (int i = 0; i < 100; ++i) row += "12";
  FabricAnalysis a = analyse_fabric({row, row});
  EXPECT_EQ(a.pattern_width, 200);
  EXPECT_EQ(a.harness_count(), 2);
  EXPECT_EQ(a.harness_of_column.front(), 2);
  EXPECT_EQ(a.harness_of_column.back(), 1);
  EXPECT_EQ(a.tie_up, (Rows{" ", "O"}));
}

}  // namespace
}  // namespace volan::fabric
