#include "draft/draft.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace volan::draft {
namespace {

// The drawdown as rows of "X" (warp on top) and "." (weft on top).
std::vector<std::string> rows(const Drawdown& down) {
  std::vector<std::string> out;
  for (int p = 0; p < down.picks; ++p) {
    std::string row;
    for (int t = 0; t < down.threads; ++t) row += down.warp_on_top(p, t) ? 'X' : '.';
    out.push_back(row);
  }
  return out;
}

// A straight draw on four harnesses, 2/2 twill tie-up, treadled 1-2-3-4.
Draft twill() {
  Draft d;
  d.harnesses = 4;
  d.treadles = 4;
  d.threading = {0b0001, 0b0010, 0b0100, 0b1000, 0b0001, 0b0010};
  d.tieup = {0b0011, 0b0110, 0b1100, 0b1001};
  d.picks = {0b0001, 0b0010, 0b0100, 0b1000};
  return d;
}

TEST(Weave, RisingShedLiftsTheTiedHarnesses) {
  EXPECT_EQ(rows(weave(twill())), (std::vector<std::string>{
                                      "XX..XX",
                                      ".XX..X",
                                      "..XX..",
                                      "X..XX.",
                                  }));
}

TEST(Weave, SinkingShedLiftsTheOthers) {
  Draft d = twill();
  d.rising_shed = false;
  EXPECT_EQ(rows(weave(d)), (std::vector<std::string>{
                                "..XX..",
                                "X..XX.",
                                "XX..XX",
                                ".XX..X",
                            }));
}

TEST(Weave, AnUnthreadedThreadIsNeverRaised) {
  for (bool rising : {true, false}) {
    Draft d = twill();
    d.rising_shed = rising;
    d.threading[2] = 0;
    d.picks = {0, 0b1111, 0b0100};  // nothing pressed; every treadle; one
    for (const std::string& row : rows(weave(d))) EXPECT_EQ(row[2], '.') << rising;
  }
}

TEST(Weave, SeveralHarnessesOnAThreadAndSeveralTreadlesOnAPick) {
  Draft d = twill();
  d.threading = {0b0101, 0b1000};
  d.tieup = {0b0001, 0b0010, 0b0100, 0b1000};
  d.picks = {0b0100, 0b0011, 0b1000};
  EXPECT_EQ(rows(weave(d)), (std::vector<std::string>{"X.", "X.", ".X"}));
}

TEST(Weave, SinkingShedRaisesOnlyHarnessesOfTheLoom) {
  Draft d = twill();
  d.rising_shed = false;
  d.threading = {Mask{1} << 5};  // harness 6 on a four-harness loom
  d.picks = {0};
  EXPECT_EQ(raised(d, 0), Mask{0b1111});
  EXPECT_EQ(rows(weave(d)), (std::vector<std::string>{"."}));
  d.harnesses = 64;
  EXPECT_EQ(raised(d, 0), ~Mask{0});
}

// A liftplan pick names the harnesses its shed is made from: raised with a
// rising shed, lowered with a sinking one, like a treadle tied to them.
TEST(Weave, ALiftplanWeavesAsOneTreadlePerPick) {
  for (bool rising : {true, false}) {
    Draft treadled = twill();
    treadled.rising_shed = rising;
    Draft lifted = treadled;
    lifted.treadles = 0;
    lifted.tieup.clear();
    lifted.picks = {0b0011, 0b0110, 0b1100, 0b1001};
    EXPECT_EQ(rows(weave(lifted)), rows(weave(treadled))) << rising;
  }
  Draft lifted = twill();
  lifted.treadles = 0;
  lifted.picks = {0b0101};
  EXPECT_EQ(raised(lifted, 0), Mask{0b0101});
  lifted.rising_shed = false;
  EXPECT_EQ(raised(lifted, 0), Mask{0b1010});
}

TEST(Weave, RaisedOutsideThePicksIsNothing) {
  EXPECT_EQ(raised(twill(), -1), Mask{0});
  EXPECT_EQ(raised(twill(), 4), Mask{0});
}

TEST(Weave, AWindowIsClippedToTheCloth) {
  struct Case {
    int first_pick, picks, first_thread, threads;
    int want_pick, want_picks, want_thread, want_threads;
  } cases[] = {
      {1, 2, 2, 3, 1, 2, 2, 3},                             // inside
      {-2, 4, -1, 3, 0, 2, 0, 2},                           // before the first pick and thread
      {3, 10, 5, 10, 3, 1, 5, 1},                           // beyond the last
      {9, 2, 0, 6, 4, 0, 0, 6},                             // no pick at all
      {0, -3, 0, 6, 0, 0, 0, 6},                            // a negative size
      {0, 2147483647, 2147483600, 2147483647, 0, 4, 6, 0},  // no overflow
  };
  Drawdown whole = weave(twill());
  for (const Case& c : cases) {
    Drawdown w = weave(twill(), c.first_pick, c.picks, c.first_thread, c.threads);
    EXPECT_EQ(w.first_pick, c.want_pick);
    EXPECT_EQ(w.picks, c.want_picks);
    EXPECT_EQ(w.first_thread, c.want_thread);
    EXPECT_EQ(w.threads, c.want_threads);
    ASSERT_EQ(w.warp_up.size(), static_cast<std::size_t>(w.picks) * w.threads);
    for (int p = 0; p < w.picks; ++p)
      for (int t = 0; t < w.threads; ++t)
        EXPECT_EQ(w.warp_on_top(p, t), whole.warp_on_top(w.first_pick + p, w.first_thread + t));
  }
}

}  // namespace
}  // namespace volan::draft
