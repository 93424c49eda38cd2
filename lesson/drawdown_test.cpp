/*
 * Checks drawdown rows against rows worked out by hand for a rosepath threading and tie-up. Most
 * tests build both tables afresh, change an entry or two and weave a single weft, so a failure
 * points at one treadle. Two weave several wefts, to check the order of the rows and that a
 * changed thread leaves the other columns alone.
 */
#include "lesson/drawdown.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>

namespace volan::lesson {
namespace {

// 'ROSEPATH': threading and treadling 1,2,3,4,3,2,1,4 repeated; treadles 5
// and 6 are the tabby treadles.
std::array<float, lesson_threads> rosepath_threading() {
  std::array<float, lesson_threads> t{};
  const float repeat[] = {1, 2, 3, 4, 3, 2, 1, 4};
  // Twenty threads are two and a half repeats, so the threading ends on 1, 2, 3, 4.
  for (int j = 0; j < lesson_threads; ++j) t[j] = repeat[j % 8];
  return t;
}

// Entry 0 and entries 7 to 20 keep both harnesses 0, which the test of treadles without a tie-up
// relies on.
std::array<TreadleTie, tie_up_size> rosepath_tie_up() {
  std::array<TreadleTie, tie_up_size> tie{};
  tie[1] = {1, 2};
  tie[2] = {2, 3};
  tie[3] = {3, 4};
  tie[4] = {1, 4};
  tie[5] = {1, 3};
  tie[6] = {2, 4};
  return tie;
}

// A 20-character row with stars under the given threads (from 1).
std::string stars(std::initializer_list<int> threads) {
  std::string row(lesson_threads, ' ');
  for (int j : threads) row[j - 1] = '*';
  return row;
}

std::string one_row(std::span<const float> threading, std::span<const TreadleTie> tie_up,
                    float treadle) {
  // The single treadle is passed as a treadling of length one; `at` throws if no row comes back.
  std::vector<std::string> rows = drawdown(threading, tie_up, std::span(&treadle, 1));
  return rows.at(0);
}

TEST(Drawdown, RosepathRowsByTreadle) {
  auto threading = rosepath_threading();
  auto tie_up = rosepath_tie_up();
  struct Case {
    float treadle;
    std::string row;
  } cases[] = {
      {1, stars({1, 2, 6, 7, 9, 10, 14, 15, 17, 18})},
      {2, stars({2, 3, 5, 6, 10, 11, 13, 14, 18, 19})},
      {3, stars({3, 4, 5, 8, 11, 12, 13, 16, 19, 20})},
      {4, stars({1, 4, 7, 8, 9, 12, 15, 16, 17, 20})},
      // The tabby treadles weave like any other when the treadling names them.
      {5, stars({1, 3, 5, 7, 9, 11, 13, 15, 17, 19})},
      {6, stars({2, 4, 6, 8, 10, 12, 14, 16, 18, 20})},
  };
  for (const Case& c : cases) EXPECT_EQ(one_row(threading, tie_up, c.treadle), c.row) << c.treadle;
}

TEST(Drawdown, OneRowPerWeftTopFirst) {
  auto threading = rosepath_threading();
  auto tie_up = rosepath_tie_up();
  // The treadles are neither rising nor falling, so rows that came back sorted or reversed would
  // not match.
  const float treadling[] = {4, 1, 6};
  std::vector<std::string> rows = drawdown(threading, tie_up, treadling);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], one_row(threading, tie_up, 4));
  EXPECT_EQ(rows[1], one_row(threading, tie_up, 1));
  EXPECT_EQ(rows[2], one_row(threading, tie_up, 6));
}

// Treadles with no typed tie-up, and numbers that name no treadle of the
// table, select both harnesses 0: stars only under threads on harness 0.
TEST(Drawdown, TreadleWithoutTieUpMatchesOnlyHarnessZero) {
  auto tie_up = rosepath_tie_up();
  auto threading = rosepath_threading();
  threading[2] = 0;
  threading[16] = 0;
  const std::string zero_threads = stars({3, 17});
  // Here -0 selects entry 0, 20 is the last entry and 21 the first number past the table; 2.5 lies
  // in range but is not whole.
  for (float treadle : {0.0f, -0.0f, 7.0f, 20.0f, 21.0f, 25.0f, -1.0f, 2.5f, 0.5f, 1e30f, -1e30f}) {
    EXPECT_EQ(one_row(threading, tie_up, treadle), zero_threads) << treadle;
    // With no thread on harness 0 the same treadles leave the row blank.
    EXPECT_EQ(one_row(rosepath_threading(), tie_up, treadle), stars({})) << treadle;
  }
}

TEST(Drawdown, HarnessTiedToNoTreadleUsedStaysBlank) {
  auto threading = rosepath_threading();
  threading[4] = 7;  // threads 5 and 11 on a harness no treadle lifts
  threading[10] = 7;
  auto tie_up = rosepath_tie_up();
  const float treadling[] = {1, 2, 3, 4, 3, 2, 1, 4, 1, 2, 3, 4, 3, 2};
  std::vector<std::string> rows = drawdown(threading, tie_up, treadling);
  std::vector<std::string> plain = drawdown(rosepath_threading(), tie_up, treadling);
  ASSERT_EQ(rows.size(), 14u);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][4], ' ') << "weft " << i + 1;
    EXPECT_EQ(rows[i][10], ' ') << "weft " << i + 1;
    // Both changed threads were on harness 3, so only their two columns may differ from the plain
    // drawdown.
    std::string expected = plain[i];
    expected[4] = expected[10] = ' ';
    EXPECT_EQ(rows[i], expected) << "weft " << i + 1;
  }
}

TEST(Drawdown, BothHarnessesOfATreadleTheSame) {
  auto tie_up = rosepath_tie_up();
  // Harness 1 loses its tie, so only the threads on harness 2 keep a star.
  tie_up[1] = {2, 2};
  EXPECT_EQ(one_row(rosepath_threading(), tie_up, 1), stars({2, 6, 10, 14, 18}));
}

TEST(Drawdown, HarnessesAreNotLimitedToFour) {
  // Equality is exact, and 0.5 has an exact float value, so thread 3 matches its tie; the 100
  // matches no thread.
  std::array<float, 4> threading{9, -3, 0.5f, 9};
  std::array<TreadleTie, tie_up_size> tie_up{};
  tie_up[2] = {9, 0.5f};
  tie_up[3] = {-3, 100};
  EXPECT_EQ(one_row(threading, tie_up, 2), "* **");
  EXPECT_EQ(one_row(threading, tie_up, 3), " *  ");
}

}  // namespace
}  // namespace volan::lesson
