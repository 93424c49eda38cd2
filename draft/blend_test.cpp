#include "draft/blend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "draft/analyse.h"
#include "draft/weaves_test.h"

namespace volan::draft {
namespace {

using test_weaves::plain;
using test_weaves::twill;

// The cloth as rows of X (warp on top) and . (weft on top), pick 1 first.
std::vector<std::string> rows(const Cloth& cloth) {
  std::vector<std::string> out;
  for (int p = 0; p < cloth.picks(); ++p) {
    std::string row;
    for (int t = 0; t < cloth.threads(); ++t) row += cloth.warp_up(p, t) ? 'X' : '.';
    out.push_back(row);
  }
  return out;
}

std::string dealt(int steps, int k, int width) {
  std::string s;
  for (int j = 0; j < width; ++j) s += from_second(j, k, steps) ? '2' : '1';
  return s;
}

TEST(Blend, ThreadsAreDealtEvenlyBetweenTheDrafts) {
  struct {
    int steps, k, width;
    const char* expected;
  } cases[] = {
      {1, 0, 4, "1111"},     {1, 1, 4, "2222"},        {2, 1, 4, "1212"},     {4, 1, 8, "11121112"},
      {4, 2, 8, "12121212"}, {4, 3, 8, "12221222"},    {4, 4, 8, "22222222"}, {3, 1, 6, "112112"},
      {3, 2, 6, "122122"},   {5, 2, 10, "1121211212"}, {20, 0, 3, "111"},     {20, 20, 3, "222"},
      {3, 1, 4, "1121"},  // a width that is no multiple of the steps
  };
  for (const auto& c : cases)
    EXPECT_EQ(dealt(c.steps, c.k, c.width), c.expected)
        << c.steps << " steps, section " << c.k << ", width " << c.width;
}

TEST(Blend, EverySectionTakesItsShareOfTheSecondDraft) {
  for (int steps = 1; steps <= max_blend_steps; ++steps)
    for (int k = 0; k <= steps; ++k) {
      int width = 3 * steps;
      std::string s = dealt(steps, k, width);
      EXPECT_EQ(std::count(s.begin(), s.end(), '2'), 3 * k) << steps << " steps, section " << k;
    }
}

TEST(Blend, TwillIntoPlainWeaveAcrossTheWarp) {
  BlendResult b = blend(twill(), plain(), BlendDirection::across_warp, 2, 4);
  ASSERT_TRUE(b.cloth) << b.refusal;
  // Threads 1-4 twill; 5-8 twill, plain, twill, plain; 9-12 plain; four
  // picks, the least common multiple of 4 and 2.
  std::vector<std::string> expected = {
      "XX..X...X.X.",
      ".XX..XXX.X.X",
      "..XX..X.X.X.",
      "X..XXX.X.X.X",
  };
  EXPECT_EQ(rows(*b.cloth), expected);
}

TEST(Blend, TwillIntoPlainWeaveDownTheWeft) {
  BlendResult b = blend(twill(), plain(), BlendDirection::down_weft, 2, 4);
  ASSERT_TRUE(b.cloth) << b.refusal;
  std::vector<std::string> expected = {
      "XX..", ".XX.", "..XX", "X..X",  // twill
      "XX..", ".X.X", "..XX", ".X.X",  // twill and plain picks in turn
      "X.X.", ".X.X", "X.X.", ".X.X",  // plain
  };
  EXPECT_EQ(rows(*b.cloth), expected);
}

TEST(Blend, TheLengthIsTheCommonRepeatUnlessThatPassesTheLimit) {
  EXPECT_EQ(blend_length(4, 6), 12);
  EXPECT_EQ(blend_length(7, 7), 7);
  EXPECT_EQ(blend_length(9973, 9967), 9973);  // primes: the multiple passes 10,000
  Draft a = twill();
  a.picks = {1, 2, 4};  // three picks against two: six
  BlendResult b = blend(a, plain(), BlendDirection::across_warp, 1, 2);
  ASSERT_TRUE(b.cloth);
  EXPECT_EQ(b.cloth->picks(), 6);
  EXPECT_EQ(b.cloth->threads(), 4);
}

TEST(Blend, ColoursComeFromTheDraftEachThreadCameFrom) {
  Rgb red{200, 0, 0}, green{0, 200, 0}, gold{220, 180, 0};
  Draft a = twill(), b = plain();
  a.warp_colours.assign(4, red);
  a.weft_colours.assign(4, gold);
  b.warp_colours.assign(2, green);
  b.weft_colours.assign(2, Rgb{0, 0, 0});
  BlendResult across = blend(a, b, BlendDirection::across_warp, 2, 4);
  ASSERT_TRUE(across.cloth);
  std::vector<Rgb> warp = {red, red, red, red, red, green, red, green, green, green, green, green};
  EXPECT_EQ(across.cloth->warp_colours, warp);
  EXPECT_EQ(across.cloth->weft_colours, std::vector<Rgb>(4, gold));

  BlendResult down = blend(a, b, BlendDirection::down_weft, 2, 4);
  ASSERT_TRUE(down.cloth);
  EXPECT_EQ(down.cloth->warp_colours, std::vector<Rgb>(4, red));
  EXPECT_EQ(down.cloth->weft_colours[4], gold);
  EXPECT_EQ(down.cloth->weft_colours[5], (Rgb{0, 0, 0}));
  // Drafts without colours give a cloth without colours.
  EXPECT_TRUE(
      blend(twill(), plain(), BlendDirection::across_warp, 1, 4).cloth->warp_colours.empty());
}

TEST(Blend, RefusesWhatNoDraftCanHold) {
  Draft empty;
  struct {
    Draft first;
    BlendDirection direction;
    int steps, width;
    const char* refusal;
  } cases[] = {
      {twill(), BlendDirection::across_warp, 0, 4, "A BLEND HAS 1 TO 20 STEPS"},
      {twill(), BlendDirection::across_warp, 21, 4, "A BLEND HAS 1 TO 20 STEPS"},
      {twill(), BlendDirection::across_warp, 2, 0, "A STEP HAS AT LEAST ONE THREAD"},
      {twill(), BlendDirection::down_weft, 2, 0, "A STEP HAS AT LEAST ONE PICK"},
      {twill(), BlendDirection::across_warp, 19, 501, "A BLEND HAS AT MOST 10000 THREADS"},
      {twill(), BlendDirection::down_weft, 9, 1001, "A BLEND HAS AT MOST 10000 PICKS"},
      {empty, BlendDirection::across_warp, 2, 4, "THE FIRST DRAFT HAS NO THREADS"},
  };
  for (const auto& c : cases) {
    BlendResult b = blend(c.first, plain(), c.direction, c.steps, c.width);
    EXPECT_FALSE(b.cloth);
    EXPECT_EQ(b.refusal, c.refusal);
  }
  EXPECT_TRUE(blend(twill(), plain(), BlendDirection::across_warp, 19, 500).cloth);
}

TEST(Analyse, TheBlendAnalysedWeavesItBackExactly) {
  for (auto direction : {BlendDirection::across_warp, BlendDirection::down_weft}) {
    Cloth cloth = *blend(twill(), plain(), direction, 2, 4).cloth;
    Analysis a = analyse_cloth(cloth);
    ASSERT_TRUE(a.draft);
    EXPECT_EQ(weave_cloth(*a.draft), cloth);
  }
  Analysis across =
      analyse_cloth(*blend(twill(), plain(), BlendDirection::across_warp, 2, 4).cloth);
  // Harnesses in the order new columns come from thread 1: twill's four,
  // then plain weave's two.
  EXPECT_EQ(across.harnesses, 6);
  EXPECT_EQ(across.treadles, 4);
  std::vector<Mask> threading = {1, 2, 4, 8, 1, 16, 4, 16, 32, 16, 32, 16};
  EXPECT_EQ(across.draft->threading, threading);
  EXPECT_EQ(across.draft->picks, (std::vector<Mask>{1, 2, 4, 8}));
  // Treadle 1 weaves pick 1, XX..X...X.X.: it raises harnesses 1, 2 and 6.
  EXPECT_EQ(across.draft->tieup[0], Mask{1 | 2 | 32});
  EXPECT_TRUE(across.draft->rising_shed);
}

TEST(Analyse, AnAllWeftColumnGetsAHarnessOfItsOwn) {
  Cloth cloth(3, 2);
  cloth.set_warp_up(0, 0, true);
  cloth.set_warp_up(1, 2, true);  // thread 2 never up
  Analysis a = analyse_cloth(cloth);
  ASSERT_TRUE(a.draft);
  EXPECT_EQ(a.harnesses, 3);
  EXPECT_EQ(a.draft->threading, (std::vector<Mask>{1, 2, 4}));
  EXPECT_EQ(a.draft->tieup, (std::vector<Mask>{1, 4}));
  EXPECT_EQ(weave_cloth(*a.draft), cloth);
}

TEST(Analyse, MoreThanALoomHasIsCountedAndGivesNoDraft) {
  // 65 threads, each a different column (the binary of its number + 1).
  Cloth cloth(65, 7);
  for (int t = 0; t < 65; ++t)
    for (int p = 0; p < 7; ++p) cloth.set_warp_up(p, t, (t + 1) >> p & 1);
  Analysis a = analyse_cloth(cloth);
  EXPECT_EQ(a.harnesses, 65);
  EXPECT_EQ(a.treadles, 7);
  EXPECT_FALSE(a.draft);
}

TEST(Analyse, ALargeCloth) {
  // 10,000 threads on a 64-thread straight draw: 64 harnesses.
  Draft d;
  d.harnesses = 64;
  d.treadles = 64;
  for (int t = 0; t < 10000; ++t) d.threading.push_back(Mask{1} << (t % 64));
  for (int i = 0; i < 64; ++i) d.tieup.push_back(Mask{1} << i | Mask{1} << ((i + 1) % 64));
  for (int p = 0; p < 300; ++p) d.picks.push_back(Mask{1} << (p % 64));
  Cloth cloth = weave_cloth(d);
  Analysis a = analyse_cloth(cloth);
  ASSERT_TRUE(a.draft);
  EXPECT_EQ(a.harnesses, 64);
  EXPECT_EQ(a.treadles, 64);
  EXPECT_EQ(weave_cloth(*a.draft), cloth);
}

}  // namespace
}  // namespace volan::draft
