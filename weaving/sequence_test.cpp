#include "weaving/sequence.h"

#include <gtest/gtest.h>

#include "weaving/fixtures_test.h"

namespace volan::weaving {
namespace {

using fixtures::make;
using fixtures::on;
using fixtures::twill;

TEST(Sequence, PatternLiftsComeFromTheTieUpAndTheShed) {
  Sequence seq(twill());
  ASSERT_EQ(seq.picks(), 4);
  EXPECT_EQ(seq.lift({Step::pattern, 1, 0}), on({1, 2}));
  EXPECT_EQ(seq.lift({Step::pattern, 7, 3}), on({4, 1}));
  EXPECT_EQ(seq.treadles({Step::pattern, 1, 2}), on({3}));
  EXPECT_EQ(seq.lift({Step::separator, 1, 3}), 0u);

  // A sinking-shed liftplan names the harnesses that sink: the others rise.
  draft::Draft sinking = make(4, 0, {1, 2, 3, 4}, {}, {});
  sinking.picks = {on({1}), on({2, 3})};
  sinking.rising_shed = false;
  Sequence s2(sinking);
  EXPECT_FALSE(s2.treadled());
  EXPECT_EQ(s2.lift({Step::pattern, 1, 0}), on({2, 3, 4}));
  EXPECT_EQ(s2.lift({Step::pattern, 1, 1}), on({1, 4}));
}

TEST(Sequence, TabbyShedsPartNeighbouringEnds) {
  struct Case {
    const char* what;
    int harnesses;
    std::vector<int> threading;
    draft::Mask a, b;
  } cases[] = {
      {"straight draw", 4, {1, 2, 3, 4}, on({1, 3}), on({2, 4})},
      {"point draw", 4, {1, 2, 3, 4, 3, 2, 1}, on({1, 3}), on({2, 4})},
      {"overshot blocks", 4, {1, 2, 1, 2, 3, 2, 3, 4, 3, 4, 1, 4}, on({1, 3}), on({2, 4})},
      {"ends doubled in a heddle's place", 4, {1, 1, 2, 2}, on({1, 3}), on({2, 4})},
      {"unthreaded ends passed over", 4, {1, 0, 2, 0, 3}, on({1, 3}), on({2, 4})},
      {"pairs not by parity", 4, {1, 4, 2, 3}, on({1, 2}), on({3, 4})},
      {"no plain weave: odd and even", 3, {1, 2, 3, 1, 2, 3}, on({1, 3}), on({2})},
  };
  for (const Case& c : cases) {
    Sequence seq(make(c.harnesses, 0, c.threading, {}, {}, {0}));
    EXPECT_EQ(seq.tabby_shed(0), c.a) << c.what;
    EXPECT_EQ(seq.tabby_shed(1), c.b) << c.what;
  }
}

TEST(Sequence, TabbyAlternatesAcrossRepeatsAndFindsItsTreadle) {
  // Three picks: the tabby after repeat 2's first pick is B, after repeat 1's A.
  draft::Draft d =
      make(4, 6, {1, 2, 3, 4}, {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 3}, {2, 4}}, {1, 2, 3});
  Sequence seq(d);
  EXPECT_EQ(seq.lift({Step::tabby, 1, 0}), on({1, 3}));
  EXPECT_EQ(seq.lift({Step::tabby, 1, 1}), on({2, 4}));
  EXPECT_EQ(seq.lift({Step::tabby, 1, 2}), on({1, 3}));
  EXPECT_EQ(seq.lift({Step::tabby, 2, 0}), on({2, 4}));
  EXPECT_EQ(seq.treadles({Step::tabby, 1, 0}), on({5}));
  EXPECT_EQ(seq.treadles({Step::tabby, 2, 0}), on({6}));
  // Without a tabby treadle, none is named.
  EXPECT_EQ(Sequence(twill()).treadles({Step::tabby, 1, 0}), 0u);
}

TEST(Sequence, WeftColoursOfPatternPicksOnly) {
  draft::Draft d = twill();
  EXPECT_EQ(Sequence(d).weft_colour({Step::pattern, 1, 0}), std::nullopt);
  d.weft_colours = {{1, 2, 3}, {1, 2, 3}, {9, 9, 9}, {1, 2, 3}};
  Sequence seq(d);
  EXPECT_EQ(seq.weft_colour({Step::pattern, 3, 2}), (draft::Rgb{9, 9, 9}));
  EXPECT_EQ(seq.weft_colour({Step::tabby, 1, 2}), std::nullopt);
}

// A place written short: "r2 p3" pattern pick 3 of repeat 2, "r2 t3" the
// tabby after it, "r2 s" the separator ending repeat 2.
std::string named(const Step& s) {
  std::string r = "r" + std::to_string(s.repeat) + " ";
  if (s.kind == Step::separator) return r + "s";
  return r + (s.kind == Step::tabby ? "t" : "p") + std::to_string(s.pick + 1);
}

// Runs the moves from the first pick: n the next pick (as the loom asks), u
// weave or unweave, b one back by hand, the place named after each.
std::vector<std::string> walk(const draft::Draft& d, Extras x, std::string moves, Step from = {}) {
  Sequence seq(d);
  Place p{from, true, false, x};
  std::vector<std::string> out;
  for (char m : moves) {
    if (m == 'u') {
      p.weaving = !p.weaving;
      continue;
    }
    p = m == 'n' ? advanced(seq, p) : stepped_back(seq, p);
    out.push_back(named(p.step));
  }
  return out;
}

TEST(Sequence, WeavingOrder) {
  using V = std::vector<std::string>;
  EXPECT_EQ(walk(twill(), {}, "nnnnn"), (V{"r1 p2", "r1 p3", "r1 p4", "r2 p1", "r2 p2"}));
  EXPECT_EQ(walk(twill(), {true, false}, "nnnnnnnnn"),
            (V{"r1 t1", "r1 p2", "r1 t2", "r1 p3", "r1 t3", "r1 p4", "r1 t4", "r2 p1", "r2 t1"}));
  EXPECT_EQ(walk(twill(), {false, true}, "nnnnn"), (V{"r1 p2", "r1 p3", "r1 p4", "r1 s", "r2 p1"}));
  EXPECT_EQ(walk(twill(), {true, true}, "nnnn", {Step::pattern, 1, 3}),
            (V{"r1 t4", "r1 s", "r2 p1", "r2 t1"}));
}

TEST(Sequence, UnweavingAsksForThePickBeforeTheOneLastSent) {
  using V = std::vector<std::string>;
  struct Case {
    const char* what;
    Extras extras;
    Step from;
    std::string moves;
    V places;
  } cases[] = {
      {"back, never before pick 1, and weaving on sends the unwoven pick again",
       {},
       {Step::pattern, 1, 2},
       "unnnunn",
       {"r1 p2", "r1 p1", "r1 p1", "r1 p1", "r1 p2"}},
      {"back through the repeats",
       {},
       {Step::pattern, 3, 0},
       "unnunn",
       {"r2 p4", "r2 p3", "r2 p3", "r2 p4"}},
      {"through tabby and separator picks",
       {true, true},
       {Step::pattern, 2, 0},
       "unnnunn",
       {"r1 s", "r1 t4", "r1 p4", "r1 p4", "r1 t4"}},
      {"turned back before a pick is unwoven: nothing is sent again",
       {},
       {Step::pattern, 1, 1},
       "uunn",
       {"r1 p3", "r1 p4"}},
      {"a step back by hand is the pick to weave next",
       {},
       {Step::pattern, 1, 2},
       "unubn",
       {"r1 p2", "r1 p1", "r1 p2"}},
      {"a step back by hand stops at pick 1", {}, {}, "bn", {"r1 p1", "r1 p2"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(walk(twill(), c.extras, c.moves, c.from), c.places) << c.what;
}

TEST(Sequence, JumpsWithinTheRepeat) {
  Sequence seq(twill());
  Place p{{Step::tabby, 3, 1}, false, true, {true, false}};
  Place j = jumped(seq, p, 2);
  EXPECT_EQ(j.step, (Step{Step::pattern, 3, 1}));
  EXPECT_FALSE(j.unwoven);
  EXPECT_FALSE(j.weaving);  // the direction stays
  EXPECT_EQ(jumped(seq, p, 0).step.pick, 0);
  EXPECT_EQ(jumped(seq, p, 99).step.pick, 3);
}

TEST(Sequence, ExtrasChangedUnderThePlace) {
  Sequence seq(twill());
  struct Case {
    const char* what;
    Step from;
    Extras was, now;
    std::string expected;
  } cases[] = {
      {"tabby off on a tabby pick: the next pattern pick",
       {Step::tabby, 1, 1},
       {true, false},
       {},
       "r1 p3"},
      {"tabby off after the last pick: the separator",
       {Step::tabby, 2, 3},
       {true, true},
       {false, true},
       "r2 s"},
      {"separators off: the next repeat", {Step::separator, 2, 3}, {false, true}, {}, "r3 p1"},
      {"tabby on on a pattern pick: the place stays",
       {Step::pattern, 1, 1},
       {},
       {true, false},
       "r1 p2"},
  };
  for (const Case& c : cases) {
    Place p = with_extras(seq, {c.from, true, false, c.was}, c.now);
    EXPECT_EQ(named(p.step), c.expected) << c.what;
    EXPECT_EQ(p.extras, c.now);
  }
}

// A tabby or separator pick dropped under the place: unweaving, the pick
// before it is the one to take out (never a pick not yet woven); weaving on
// after unweaving, the pick after it, sent once.
TEST(Sequence, ExtrasTurnedOffKeepTheDirection) {
  Sequence seq(twill());
  struct Case {
    const char* what;
    Place from;
    Extras now;
    std::string there, then;  // the place, and the next pick asked for
  } cases[] = {
      {"unweaving, tabby off on a tabby pick: its pattern pick",
       {{Step::tabby, 1, 1}, false, true, {true, false}},
       {},
       "r1 p2",
       "r1 p1"},
      {"unweaving, separators off: the repeat's last pick",
       {{Step::separator, 2, 3}, false, true, {false, true}},
       {},
       "r2 p4",
       "r2 p3"},
      {"unweaving, separators off with tabby on: the last tabby",
       {{Step::separator, 2, 3}, false, true, {true, true}},
       {true, false},
       "r2 t4",
       "r2 p4"},
      {"weaving on after unweaving, tabby off: the next pattern pick, once",
       {{Step::tabby, 1, 1}, true, true, {true, false}},
       {},
       "r1 p3",
       "r1 p4"},
      {"weaving on after unweaving, separators off: the next repeat, once",
       {{Step::separator, 1, 3}, true, true, {false, true}},
       {},
       "r2 p1",
       "r2 p2"},
  };
  for (const Case& c : cases) {
    Place p = with_extras(seq, c.from, c.now);
    EXPECT_EQ(named(p.step), c.there) << c.what;
    EXPECT_EQ(p.weaving, c.from.weaving) << c.what;
    EXPECT_EQ(named(advanced(seq, p).step), c.then) << c.what;
  }
}

TEST(Sequence, PicksAheadInTheDirection) {
  Sequence seq(twill());
  auto names = [](const std::vector<Step>& steps) {
    std::vector<std::string> out;
    for (const Step& s : steps) out.push_back(named(s));
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(names(ahead(seq, {{Step::pattern, 1, 2}, true, false, {}}, 3)),
            (V{"r1 p4", "r2 p1", "r2 p2"}));
  EXPECT_EQ(names(ahead(seq, {{Step::pattern, 1, 1}, false, false, {}}, 3)), (V{"r1 p1"}));
  EXPECT_EQ(names(ahead(seq, {{Step::pattern, 1, 1}, true, true, {}}, 2)), (V{"r1 p2", "r1 p3"}));
}

TEST(Sequence, HoldsOnlyItsOwnSteps) {
  Sequence seq(twill());
  EXPECT_TRUE(seq.holds({Step::pattern, 5, 3}, {}));
  EXPECT_FALSE(seq.holds({Step::pattern, 1, 4}, {}));
  EXPECT_FALSE(seq.holds({Step::pattern, 0, 0}, {}));
  EXPECT_FALSE(seq.holds({Step::tabby, 1, 0}, {}));
  EXPECT_TRUE(seq.holds({Step::tabby, 1, 0}, {true, false}));
  EXPECT_FALSE(seq.holds({Step::separator, 1, 2}, {false, true}));
  EXPECT_TRUE(seq.holds({Step::separator, 1, 3}, {false, true}));
}

TEST(Sequence, RefusesADraftWithNothingToWeave) {
  EXPECT_EQ(weaving_refusal(twill()), "");
  draft::Draft empty = twill();
  empty.picks.clear();
  EXPECT_EQ(weaving_refusal(empty), "THE DRAFT HAS NO PICKS TO WEAVE");
}

}  // namespace
}  // namespace volan::weaving
