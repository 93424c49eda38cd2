#include "editor/floats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "editor/model.h"
#include "editor/screen_test.h"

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
// pick 3 passes over threads 5, 1, 2 and 3 (4; 3 within it). On the back,
// thread 3 is down at picks 3, 4 and 1 (3), and pick 1 passes under
// threads 5, 1 and 2 (3).
Draft counted_by_hand() {
  Draft d;
  d.harnesses = 4;
  d.threading = {on({1}), on({2}), on({3}), on({4}), on({1})};
  d.picks = {on({1, 2}), on({1, 3}), on({4}), on({1, 2})};
  return d;
}

TEST(Floats, AHandCountedClothCountedRoundTheRepeat) {
  EXPECT_EQ(longest_floats(counted_by_hand()), (Floats{3, 4, 3, 3}));
  Model m(counted_by_hand(), {});
  EXPECT_EQ(m.floats(), (Floats{3, 4, 3, 3}));
  EXPECT_FALSE(m.floats_too_long());
  m.set_float_limit(3);
  EXPECT_TRUE(m.floats_too_long());
  // Thread 5 onto harness 4: pick 1 passes over threads 3, 4 and 5, and so
  // do picks 3 (1, 2, 3) and 4; thread 5 is down at picks 1, 2 and 4 round
  // the repeat, and pick 3 passes under threads 4 and 5.
  m.apply(Place{{Grid::threading, 4, 0, 3, 0}});
  m.apply(Toggle{});
  EXPECT_EQ(m.floats(), (Floats{3, 3, 3, 2}));
}

TEST(Floats, AThreadNeverDownFloatsTheWholeRepeat) {
  Draft d = counted_by_hand();
  d.picks = {on({1}), on({1}), on({1, 2})};
  // Threads 1 and 5 are up at every pick: a float of the whole repeat;
  // thread 3 down at all three, on the back.
  EXPECT_EQ(longest_floats(d), (Floats{3, 3, 3, 3}));
  d.picks = {0, 0};
  EXPECT_EQ(longest_floats(d), (Floats{0, 5, 2, 0}));
  EXPECT_EQ(FloatCounter(d).floats(), (Floats{0, 5, 2, 0}));
}

TEST(Floats, BothFacesOfAHandCountedOvershot) {
  EXPECT_EQ(longest_floats(overshot()), (Floats{3, 7, 3, 3}));
  FloatCounter counter(overshot());
  EXPECT_EQ(counter.floats(), (Floats{3, 7, 3, 3}));
  // Past 6 only the pattern picks' floats: picks 1 and 3, threads 1 to 7.
  std::vector<std::uint8_t> marks = counter.long_crossings(0, 4, 0, 10, 6);
  std::string rows;
  for (int p = 0; p < 4; ++p) {
    for (int t = 0; t < 10; ++t) rows += marks[p * 10 + t] ? 'M' : '.';
    rows += '\n';
  }
  EXPECT_EQ(rows, "MMMMMMM...\n..........\nMMMMMMM...\n..........\n");
  // A window of it: picks 3 and 4, threads 5 to 9 (a float reaching in
  // from outside the window is marked in it).
  EXPECT_EQ(counter.long_crossings(2, 2, 4, 5, 6),
            (std::vector<std::uint8_t>{1, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
  // Past 2, the back's floats too: thread 1's picks 3, 4 and 1, and the
  // pattern weft under threads 8 to 10.
  marks = counter.long_crossings(0, 4, 0, 10, 2);
  EXPECT_EQ(marks[0 * 10 + 0] + marks[2 * 10 + 0] + marks[3 * 10 + 0], 3);
  EXPECT_EQ(marks[1 * 10 + 0], 0);  // thread 1 up at pick 2: a float of one
  EXPECT_EQ(marks[0 * 10 + 8], 1);
  EXPECT_EQ(counter.long_crossings(0, 4, 0, 10, 7), std::vector<std::uint8_t>(40, 0));
}

TEST(Floats, TheNextLongFloatInReadingOrderRoundTheCloth) {
  FloatCounter counter(overshot());
  // Past 6: the pattern picks' floats, from thread 1; after the last, the first.
  EXPECT_EQ(counter.next_long_float(0, 0, 6), (LongFloat{0, 2, false, false, 7}));
  EXPECT_EQ(counter.next_long_float(2, 0, 6), (LongFloat{0, 0, false, false, 7}));
  EXPECT_EQ(counter.next_long_float(3, 9, 6), (LongFloat{0, 0, false, false, 7}));
  EXPECT_EQ(counter.next_long_float(0, 0, 7), std::nullopt);
  // Past 2, from pick 1 thread 1: thread 2 down at picks 1 to 3 (on the
  // back) begins at pick 1; thread 1's back float begins at pick 3, and
  // thread 9's face float too (at thread 9).
  EXPECT_EQ(counter.next_long_float(0, 0, 2), (LongFloat{1, 0, true, true, 3}));
  EXPECT_EQ(counter.next_long_float(2, 0, 2), (LongFloat{2, 2, true, true, 3}));
  EXPECT_EQ(counter.next_long_float(2, 7, 2), (LongFloat{8, 2, true, false, 3}));
}

// Which crossings lie in a float longer than `limit`, looked at one by one:
// along its thread and along its pick, the run of crossings alike.
std::vector<std::uint8_t> long_by_hand(const Draft& d, int limit) {
  draft::Drawdown cloth = draft::weave(d);
  int picks = cloth.picks, threads = cloth.threads;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(picks) * threads);
  for (int p = 0; p < picks; ++p)
    for (int t = 0; t < threads; ++t) {
      bool up = cloth.warp_on_top(p, t);
      int along_thread = 1, along_pick = 1;
      while (along_thread < picks && cloth.warp_on_top((p + along_thread) % picks, t) == up)
        ++along_thread;
      for (int k = 1; along_thread < picks && k < picks; ++k, ++along_thread)
        if (cloth.warp_on_top((p - k + picks) % picks, t) != up) break;
      while (along_pick < threads && cloth.warp_on_top(p, (t + along_pick) % threads) == up)
        ++along_pick;
      for (int k = 1; along_pick < threads && k < threads; ++k, ++along_pick)
        if (cloth.warp_on_top(p, (t - k + threads) % threads) != up) break;
      out[static_cast<std::size_t>(p) * threads + t] = along_thread > limit || along_pick > limit;
    }
  return out;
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
      if (step % 10 == 0)
        ASSERT_EQ(
            m.float_counter().long_crossings(0, m.draft().pick_count(), 0, m.draft().threads(), 2),
            long_by_hand(m.draft(), 2))
            << "round " << round << " step " << step;
      // Every long float the counter finds is marked where it begins.
      if (std::optional<LongFloat> f = m.float_counter().next_long_float(0, 0, 2)) {
        ASSERT_EQ(m.float_counter().long_crossings(f->pick, 1, f->thread, 1, 2).at(0), 1);
        ASSERT_GT(f->length, 2);
      }
    }
  }
}

// A counter made at once for a whole draft, its lines thousands of
// crossings long (the longest runs found a word at a time, the others
// counted only when a change needs them), agrees with a count made afresh,
// and goes on agreeing as threads and picks change one by one: floats
// across words, round the repeat, through a whole line, and none.
// A draft with threads and no picks, or picks and no threads, has no
// floats; taken anew it builds lines of no crossings at all.
TEST(Floats, ADraftWithoutPicksOrThreadsTakenAnew) {
  struct {
    int threads, picks;
  } cases[] = {{5, 0}, {0, 4}, {0, 0}, {70, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.picks) + " picks");
    Draft d;
    d.harnesses = 4;
    d.threading.assign(c.threads, on({1}));
    d.picks.assign(c.picks, on({1, 2}));
    EXPECT_EQ(FloatCounter(d).floats(), longest_floats(d));
    Model m(d, {});
    EXPECT_EQ(m.floats(), longest_floats(d));
  }
}

TEST(Floats, ADraftTakenAnewCountsAsOneBuiltCellByCell) {
  std::mt19937_64 rng(3);
  auto pick = [&](int n) { return static_cast<int>(rng() % n); };
  struct Kind {
    const char* name;
    int harnesses;
    Mask (*thread)(std::mt19937_64&, int);
    Mask (*shed)(std::mt19937_64&, int);
  };
  auto all = [](int h) { return h == 64 ? ~Mask{0} : (Mask{1} << h) - 1; };
  Kind kinds[] = {
      {"dense", 64, [](std::mt19937_64& r, int) { return Mask{1} << r() % 64; },
       [](std::mt19937_64& r, int) { return Mask{r()}; }},
      // Long floats: a few harnesses, most picks lifting one of them.
      {"long floats", 3, [](std::mt19937_64& r, int) { return Mask{1} << r() % 3; },
       [](std::mt19937_64& r, int) { return r() % 8 ? Mask{1} : Mask{r() & 7}; }},
      // Threads on no harness float along every pick.
      {"unthreaded", 8, [](std::mt19937_64& r, int) { return r() % 3 ? Mask{0} : Mask{r() & 255}; },
       [](std::mt19937_64& r, int) { return Mask{r() & 255}; }},
  };
  for (const Kind& k : kinds)
    for (int threads : {1, 63, 64, 65, 700}) {
      SCOPED_TRACE(std::string(k.name) + ", " + std::to_string(threads) + " threads");
      Draft d;
      d.harnesses = k.harnesses;
      int picks = 1 + pick(300);
      for (int t = 0; t < threads; ++t) d.threading.push_back(k.thread(rng, k.harnesses));
      for (int p = 0; p < picks; ++p)
        d.picks.push_back(k.shed(rng, k.harnesses) & all(k.harnesses));
      FloatCounter counter(d);
      ASSERT_EQ(counter.floats(), longest_floats(d));
      // The marks of a window in the middle, followed change by change:
      // the same as found afresh, and every crossing whose mark changed told.
      LongFloatMarks marks;
      int first_pick = picks / 3, first_thread = threads / 3;
      marks.find(counter, first_pick, picks / 2 + 1, first_thread, threads / 2 + 1, 4);
      auto all_marks = [&](const LongFloatMarks& m) {
        std::vector<int> out;
        for (int p = m.first_pick(); p < m.first_pick() + m.picks(); ++p)
          for (int t = m.first_thread(); t < m.first_thread() + m.threads(); ++t)
            out.push_back(m.marked(p, t));
        return out;
      };
      for (int step = 0; step < 60; ++step) {
        if (pick(2)) {
          int t = pick(threads);
          d.threading[t] = k.thread(rng, k.harnesses);
          counter.set_thread(t, d.threading[t]);
        } else {
          int p = pick(picks);
          d.picks[p] = k.shed(rng, k.harnesses) & all(k.harnesses);
          counter.set_shed(p, draft::raised(d, p));
        }
        ASSERT_EQ(counter.floats(), longest_floats(d)) << "step " << step;
        LongFloatMarks before = marks, afresh;
        std::vector<std::pair<int, int>> changed;
        ASSERT_TRUE(marks.follow(counter, counter.take_changes(), changed));
        afresh.find(counter, first_pick, picks / 2 + 1, first_thread, threads / 2 + 1, 4);
        ASSERT_EQ(all_marks(marks), all_marks(afresh)) << "step " << step;
        for (int p = marks.first_pick(); p < marks.first_pick() + marks.picks(); ++p)
          for (int t = marks.first_thread(); t < marks.first_thread() + marks.threads(); ++t)
            if (before.marked(p, t) != marks.marked(p, t))
              ASSERT_NE(std::find(changed.begin(), changed.end(), std::pair{p, t}), changed.end());
      }
      EXPECT_EQ(counter.long_crossings(0, picks, 0, threads, 4), long_by_hand(d, 4));
    }
}

}  // namespace
}  // namespace volan::editor
