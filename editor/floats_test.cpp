#include "editor/floats.h"

#include <gtest/gtest.h>

#include <random>

#include "editor/model.h"

namespace volan::editor {
namespace {

using draft::Draft;
using draft::Mask;

Mask on(std::initializer_list<int> harnesses) {
  Mask m = 0;
  for (int h : harnesses) m |= Mask{1} << (h - 1);
  return m;
}

// Threads on harnesses 1 2 3 4 1 and a liftplan of four picks:
//
//   pick 1  {1,2}  X X . . X
//   pick 2  {1,3}  X . X . X
//   pick 3  {4}    . . . X .
//   pick 4  {1,2}  X X . . X
//
// Thread 1 is up at picks 4, 1 and 2 round the repeat (3; 2 within it);
// pick 3 passes over threads 5, 1, 2 and 3 (4; 3 within it).
Draft counted_by_hand() {
  Draft d;
  d.harnesses = 4;
  d.threading = {on({1}), on({2}), on({3}), on({4}), on({1})};
  d.picks = {on({1, 2}), on({1, 3}), on({4}), on({1, 2})};
  return d;
}

TEST(Floats, AHandCountedClothCountedRoundTheRepeat) {
  EXPECT_EQ(longest_floats(counted_by_hand()), (Floats{3, 4}));
  Model m(counted_by_hand(), {});
  EXPECT_EQ(m.floats(), (Floats{3, 4}));
  EXPECT_FALSE(m.floats_too_long());
  m.set_float_limit(3);
  EXPECT_TRUE(m.floats_too_long());
  // Thread 5 onto harness 4: pick 1 passes over threads 3, 4 and 5, and so
  // do picks 3 (1, 2, 3) and 4.
  m.apply(Place{{Grid::threading, 4, 0, 3, 0}});
  m.apply(Toggle{});
  EXPECT_EQ(m.floats(), (Floats{3, 3}));
}

TEST(Floats, AThreadNeverDownFloatsTheWholeRepeat) {
  Draft d = counted_by_hand();
  d.picks = {on({1}), on({1}), on({1, 2})};
  // Threads 1 and 5 are up at every pick: a float of the whole repeat.
  EXPECT_EQ(longest_floats(d), (Floats{3, 3}));
  d.picks = {0, 0};
  EXPECT_EQ(longest_floats(d), (Floats{0, 5}));
  EXPECT_EQ(FloatCounter(d).floats(), (Floats{0, 5}));
}

// The counter kept through every kind of change agrees with a count made
// afresh, on random drafts of either shed, treadled or not.
TEST(Floats, KeptUpToDateThroughRandomEditsAsCountedAfresh) {
  std::mt19937 rng(7);
  auto pick = [&](int n) { return static_cast<int>(rng() % n); };
  for (int round = 0; round < 60; ++round) {
    Draft d;
    d.harnesses = 1 + pick(round % 3 == 0 ? 40 : 6);
    d.treadles = pick(7);
    d.rising_shed = pick(2);
    int threads = 1 + pick(round % 4 == 0 ? 70 : 12), picks = 1 + pick(12);
    for (int t = 0; t < threads; ++t)
      d.threading.push_back(rng() & ((Mask{1} << d.harnesses) - 1) & rng());
    for (int k = 0; k < d.treadles; ++k) d.tieup.push_back(rng() & ((Mask{1} << d.harnesses) - 1));
    Mask columns = (Mask{1} << (d.liftplan() ? d.harnesses : d.treadles)) - 1;
    for (int p = 0; p < picks; ++p) d.picks.push_back(rng() & columns);
    Model m(d, {});
    ASSERT_EQ(m.floats(), longest_floats(m.draft()));
    for (int step = 0; step < 150; ++step) {
      Cursor at{static_cast<Grid>(pick(3)), pick(m.draft().threads()), pick(m.draft().pick_count()),
                pick(std::max(m.draft().harnesses, 1)), pick(std::max(m.draft().treadles, 1))};
      m.apply(Place{at});
      switch (pick(12)) {
        case 0:
          m.apply(Undo{});
          break;
        case 1:
          m.apply(Redo{});
          break;
        case 2:
          m.apply(Insert{});
          break;
        case 3:
          m.apply(Delete{});
          break;
        case 4:
          m.apply(pick(2) ? Operation{ToLiftplan{}} : Operation{ToTreadles{}});
          break;
        case 5:
          m.apply(Turn{});
          break;
        default:
          m.apply(Toggle{});
          break;
      }
      ASSERT_EQ(m.floats(), longest_floats(m.draft())) << "round " << round << " step " << step;
    }
  }
}

}  // namespace
}  // namespace volan::editor
