/*
 * Checks derive_draft, rising_shed, set_row and listing_blocks against hand-worked drafts, tables
 * of edge cases and pseudo-random drawdowns. The fixed cases go from typed rows through
 * drawdown_of and derive_draft, and text_of turns the resulting grids back into strings of 1s and
 * 0s to compare. The random test fills the cells directly and works out the expected counts
 * itself, from sets of column and row strings, so its expectations do not lean on the derivation.
 */
#include "analysis/derive.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "analysis/fixtures_test.h"
#include "analysis/listing.h"

namespace volan::analysis {
namespace {

using namespace fixtures;

// A drawdown from rows of "1" and "0", as typed.
Drawdown drawdown_of(const std::vector<std::string>& rows, int columns) {
  // The width is passed apart from the rows because a typed row may be shorter or longer than it.
  // The grid's own assert holds the row number to 40.
  Drawdown d;
  d.rows = static_cast<int>(rows.size());
  d.columns = columns;
  for (int r = 1; r <= d.rows; ++r) set_row(d, r, rows[r - 1]);
  return d;
}

template <int Lines, int Cells>
std::vector<std::string> text_of(const Grid<Lines, Cells>& grid, int lines, int cells) {
  std::vector<std::string> out;
  for (int l = 1; l <= lines; ++l) {
    std::string s;
    for (int c = 1; c <= cells; ++c) s.push_back(static_cast<char>('0' + grid(l, c)));
    out.push_back(s);
  }
  return out;
}

// Read from the top, columns 1 and 5 are 1011, columns 2 and 4 are 0110 and column 3 is 1101,
// which gives harnesses 1, 2 and 3. Row 1, 10101, has its 1s on harnesses 1 and 3, so the first
// cells of the three tie-up lines are 1, 0, 1. Row 4 repeats row 1 and goes back to treadle 1.
TEST(Derive, WorkedExample) {
  Drawdown d = drawdown_of(worked_rows, 5);
  Draft draft = derive_draft(d);
  ASSERT_EQ(draft.passed, Limit::none);
  EXPECT_EQ(draft.harnesses, 3);
  EXPECT_EQ(draft.treadles, 3);
  // Harness 1 first.
  EXPECT_EQ(text_of(draft.threading, 3, 5), (std::vector<std::string>{"10001", "01010", "00100"}));
  EXPECT_EQ(text_of(draft.tie_up, 3, 3), (std::vector<std::string>{"101", "011", "110"}));
  EXPECT_EQ(text_of(draft.treadling, 4, 3), (std::vector<std::string>{"100", "010", "001", "100"}));
  EXPECT_EQ(text_of(rising_shed(draft), 3, 3), (std::vector<std::string>{"010", "100", "001"}));
}

// In the single row 10110, columns 1, 3 and 4 share harness 1 and columns 2 and 5 share harness 2,
// so the one treadle gives the tie-up lines "1" and "0". A drawdown of 0s still needs one harness
// and one treadle, with nothing tied.
TEST(Derive, SmallDrawdowns) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int columns;
    int harnesses, treadles;
    std::vector<std::string> tie_up;  // harness 1 first
  } cases[] = {
      {"straight draw", straight_draw(4), 4, 4, 4, {"1000", "0100", "0010", "0001"}},
      {"columns all alike", {"111", "000", "111"}, 3, 1, 2, {"10"}},
      {"rows all alike", {"1101", "1101", "1101"}, 4, 2, 1, {"1", "0"}},
      {"only 0s", {"000", "000"}, 3, 1, 1, {"0"}},
      {"one column", {"1", "0", "1"}, 1, 1, 2, {"10"}},
      {"one row", {"10110"}, 5, 2, 1, {"1", "0"}},
      {"one cell", {"1"}, 1, 1, 1, {"1"}},
  };
  for (const Case& c : cases) {
    Draft draft = derive_draft(drawdown_of(c.rows, c.columns));
    ASSERT_EQ(draft.passed, Limit::none) << c.name;
    EXPECT_EQ(draft.harnesses, c.harnesses) << c.name;
    EXPECT_EQ(draft.treadles, c.treadles) << c.name;
    EXPECT_EQ(text_of(draft.tie_up, draft.harnesses, draft.treadles), c.tie_up) << c.name;
  }
}

// No two columns and no two rows are alike, so column k opens harness k and row k opens treadle k.
// Both grids then repeat the typed rows.
TEST(Derive, StraightDrawThreadsColumnKOnHarnessK) {
  Draft draft = derive_draft(drawdown_of(straight_draw(4), 4));
  EXPECT_EQ(text_of(draft.threading, 4, 4), straight_draw(4));
  EXPECT_EQ(text_of(draft.treadling, 4, 4), straight_draw(4));
}

// Four rows can tell 2^4 = 16 columns apart, so a seventeenth different column needs a fifth row.
// With 19 different columns and 19 different rows the harness limit is the one reported, because
// threading runs first and its failure skips the treadling.
TEST(Derive, Limits) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int columns;
    Limit passed;
    int harnesses, treadles;
  } cases[] = {
      {"16 different columns", binary_columns(16, 4), 16, Limit::none, 16, 4},
      {"17 different columns", binary_columns(17, 5), 17, Limit::harnesses, 0, 0},
      {"40 different columns", binary_columns(40, 6), 40, Limit::harnesses, 0, 0},
      {"18 different rows", binary_rows(18, 5), 5, Limit::none, 5, 18},
      {"19 different rows", binary_rows(19, 5), 5, Limit::treadles, 5, 0},
      {"40 different rows", binary_rows(40, 6), 6, Limit::treadles, 6, 0},
      {"both limits", straight_draw(19), 19, Limit::harnesses, 0, 0},
      {"16 by 16 straight draw", straight_draw(16), 16, Limit::none, 16, 16},
      // 18 different rows over 16 different columns: both counts at their most.
      {"16 harnesses and 18 treadles",
       [] {
         auto rows = straight_draw(16);
         // A row of 0s and a row of 1s add the same two cells to each column, so the 16 columns
         // stay different, while neither row equals one with a single 1.
         rows.push_back(std::string(16, '0'));
         rows.push_back(std::string(16, '1'));
         return rows;
       }(),
       16, Limit::none, 16, 18},
  };
  for (const Case& c : cases) {
    Draft draft = derive_draft(drawdown_of(c.rows, c.columns));
    EXPECT_EQ(draft.passed, c.passed) << c.name;
    // The counts are compared only for a draft that fits; past a limit they do not describe a
    // draft.
    if (c.passed == Limit::none) {
      EXPECT_EQ(draft.harnesses, c.harnesses) << c.name;
      EXPECT_EQ(draft.treadles, c.treadles) << c.name;
    }
  }
}

// The properties every derived draft has, over drawdowns built from a few
// column and row patterns so that many columns and rows repeat.
TEST(Derive, EveryDraftThreadsAndTreadlesEachThreadOnceInOrderOfAppearance) {
  // The fixed seed, with plain remainders instead of a library distribution, gives the same
  // drawdowns on each run and platform.
  std::mt19937 random(4);
  for (int trial = 0; trial < 300; ++trial) {
    Drawdown d;
    d.rows = 1 + static_cast<int>(random() % 40);
    d.columns = 1 + static_cast<int>(random() % 40);
    // At most 6 patterns means at most 6 different columns, but a row can then take up to 2^6 = 64
    // forms, so a tall drawdown can need more than 18 treadles.
    int kinds = 1 + static_cast<int>(random() % 6);
    std::vector<std::string> patterns;
    for (int k = 0; k < kinds; ++k) {
      std::string p;
      for (int r = 0; r < d.rows; ++r) p.push_back(random() % 2 ? '1' : '0');
      patterns.push_back(p);
    }
    // A set drops duplicates, so its size is the number of harnesses or treadles the draft must
    // have.
    std::set<std::string> columns, rows;
    for (int c = 1; c <= d.columns; ++c) {
      const std::string& p = patterns[random() % kinds];
      for (int r = 1; r <= d.rows; ++r) d.cells(r, c) = p[r - 1] == '1';
    }
    for (int c = 1; c <= d.columns; ++c) {
      std::string s;
      for (int r = 1; r <= d.rows; ++r) s.push_back('0' + d.cells(r, c));
      columns.insert(s);
    }
    for (int r = 1; r <= d.rows; ++r) {
      std::string s;
      for (int c = 1; c <= d.columns; ++c) s.push_back('0' + d.cells(r, c));
      rows.insert(s);
    }
    Draft draft = derive_draft(d);
    if (columns.size() > 16 || rows.size() > 18) {
      EXPECT_EQ(draft.passed, columns.size() > 16 ? Limit::harnesses : Limit::treadles);
      continue;
    }
    ASSERT_EQ(draft.passed, Limit::none);
    ASSERT_EQ(draft.harnesses, static_cast<int>(columns.size()));
    ASSERT_EQ(draft.treadles, static_cast<int>(rows.size()));

    // Entry 0 goes unused because threads and harnesses count from 1, which leaves 0 free to mean
    // that no column has been seen on that harness yet.
    std::vector<int> harness_of(d.columns + 1), first_column(draft.harnesses + 1, 0);
    for (int c = 1; c <= d.columns; ++c) {
      int on = 0;
      for (int h = 1; h <= draft.harnesses; ++h)
        if (draft.threading(h, c)) harness_of[c] = h, ++on;
      ASSERT_EQ(on, 1) << "column " << c;
      int h = harness_of[c];
      if (first_column[h] == 0) first_column[h] = c;
      // Matching the first column on the harness shows that unlike columns never share one. As the
      // harness count equals the number of different columns, alike columns are not split either.
      for (int r = 1; r <= d.rows; ++r) ASSERT_EQ(d.cells(r, c), d.cells(r, first_column[h]));
    }
    // Harnesses are numbered in the order their patterns first appear.
    for (int h = 2; h <= draft.harnesses; ++h) EXPECT_LT(first_column[h - 1], first_column[h]);

    // The same checks for rows and treadles; first_row is also what the tie-up is compared with
    // below.
    std::vector<int> first_row(draft.treadles + 1, 0);
    for (int r = 1; r <= d.rows; ++r) {
      int on = 0, t = 0;
      for (int k = 1; k <= draft.treadles; ++k)
        if (draft.treadling(r, k)) t = k, ++on;
      ASSERT_EQ(on, 1) << "row " << r;
      if (first_row[t] == 0) first_row[t] = r;
      for (int c = 1; c <= d.columns; ++c) ASSERT_EQ(d.cells(r, c), d.cells(first_row[t], c));
    }
    for (int t = 2; t <= draft.treadles; ++t) EXPECT_LT(first_row[t - 1], first_row[t]);
    // A treadle is tied to exactly the harnesses its row marks 1.
    for (int t = 1; t <= draft.treadles; ++t)
      for (int h = 1; h <= draft.harnesses; ++h)
        ASSERT_EQ(draft.tie_up(h, t), d.cells(first_row[t], first_column[h]));
  }
}

TEST(SetRow, TypedCharactersBecomeCells) {
  struct Case {
    const char* typed;
    int columns;
    const char* cells;
  } cases[] = {
      {"11001", 4, "1100"},                       // extra characters are ignored
      {"1 1", 3, "101"},                          // a blank is a 0
      {"1A21x1", 6, "100101"}, {"1", 4, "1000"},  // a short row ends in 0s
      {"", 3, "000"},          {"1,1", 3, "101"},
  };
  for (const Case& c : cases) {
    Drawdown d;
    d.rows = 1;
    d.columns = c.columns;
    // What an earlier drawdown left in the row must not show through.
    for (int col = 1; col <= most_columns; ++col) d.cells(1, col) = 1;
    set_row(d, 1, c.typed);
    // Only the first c.columns cells are read, since set_row leaves those beyond the column count
    // at 1.
    EXPECT_EQ(text_of(d.cells, 1, c.columns)[0], c.cells) << '"' << c.typed << '"';
  }
}

// Expected threading and tie-up lines run from harness 3 down to harness 1, so they are the
// text_of lines of the worked example in reverse order.
TEST(ListingBlocks, HarnessOneIsTheBottomLineAndOnlyTheScreenLiftsTheComplement) {
  Drawdown d = drawdown_of(worked_rows, 5);
  Draft draft = derive_draft(d);
  using Lines = std::vector<std::vector<std::uint8_t>>;
  std::vector<Block> derived = listing_blocks(d, draft, Shed::as_derived);
  std::vector<Block> rising = listing_blocks(d, draft, Shed::rising);
  ASSERT_EQ(derived.size(), 4u);
  EXPECT_EQ(derived[0].heading, "DRAWDOWN");
  EXPECT_EQ(derived[0].lines,
            (Lines{{1, 0, 1, 0, 1}, {0, 1, 1, 1, 0}, {1, 1, 0, 1, 1}, {1, 0, 1, 0, 1}}));
  EXPECT_EQ(derived[1].heading, "THREADING");
  EXPECT_EQ(derived[1].lines, (Lines{{0, 0, 1, 0, 0}, {0, 1, 0, 1, 0}, {1, 0, 0, 0, 1}}));
  EXPECT_EQ(derived[2].heading, "TIE-UP");
  EXPECT_EQ(derived[2].lines, (Lines{{1, 1, 0}, {0, 1, 1}, {1, 0, 1}}));
  EXPECT_EQ(rising[2].lines, (Lines{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}));
  EXPECT_EQ(derived[3].heading, "TREADLING");
  EXPECT_EQ(derived[3].lines, (Lines{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}}));
  // Listing the rising shed leaves the draft's own tie-up as derived.
  EXPECT_EQ(text_of(draft.tie_up, 3, 3), (std::vector<std::string>{"101", "011", "110"}));
}

}  // namespace
}  // namespace volan::analysis
