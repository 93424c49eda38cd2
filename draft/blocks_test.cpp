#include "draft/blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

namespace volan::draft {
namespace {

// A profile of `blocks` blocks threaded and treadled in order, A B C ...,
// each block treadle tied to its own block.
Draft straight_profile(int blocks) {
  Draft d;
  d.title = "PROFILE";
  d.harnesses = blocks;
  d.treadles = blocks;
  for (int k = 0; k < blocks; ++k) {
    d.threading.push_back(Mask{1} << k);
    d.tieup.push_back(Mask{1} << k);
    d.picks.push_back(Mask{1} << k);
  }
  return d;
}

// Harnesses and treadles as weavers write them: numbers from 1, a
// treadle's ties joined by commas, grids separated by blanks.
std::string numbers(Mask m) {
  std::string s;
  for (int i = 0; i < 64; ++i)
    if (m >> i & 1) s += (s.empty() ? "" : ",") + std::to_string(i + 1);
  return s;
}
std::string listed(const std::vector<Mask>& masks) {
  std::string s;
  for (Mask m : masks) s += (s.empty() ? "" : " ") + numbers(m);
  return s;
}

Draft substituted(const Draft& profile, const BlockChoice& c) {
  auto r = substitute(profile, c, profile.title);
  if (const std::string* refusal = std::get_if<std::string>(&r)) {
    ADD_FAILURE() << *refusal;
    return {};
  }
  return std::get<Draft>(r);
}

BlockChoice choice(Structure s) {
  BlockChoice c;
  c.structure = s;
  if (!info(s).unit_threads) c.unit_threads = 4;
  return c;
}

struct UnitCase {
  Structure structure;
  int blocks;
  const char* threading;
  const char* tieup;
  const char* treadling;
};

// Each structure's units on the profiles A B and A B C D, one square a
// unit, with tabby where the structure takes it, in singles.
TEST(Blocks, EachStructuresUnitsAsWeaversWriteThem) {
  const UnitCase cases[] = {
      {Structure::twill_blocks, 2, "1 2 3 4 5 6 7 8",
       "1,2,3,8 2,3,4,5 1,3,4,6 1,2,4,7 4,5,6,7 1,6,7,8 2,5,7,8 3,5,6,8", "1 2 3 4 5 6 7 8"},
      {Structure::twill_blocks, 4, "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16",
       "1,2,3,8,12,16 2,3,4,5,9,13 1,3,4,6,10,14 1,2,4,7,11,15 "
       "4,5,6,7,12,16 1,6,7,8,9,13 2,5,7,8,10,14 3,5,6,8,11,15 "
       "4,8,9,10,11,16 1,5,10,11,12,13 2,6,9,11,12,14 3,7,9,10,12,15 "
       "4,8,12,13,14,15 1,5,9,14,15,16 2,6,10,13,15,16 3,7,11,13,14,16",
       "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16"},
      {Structure::summer_and_winter, 2, "1 3 2 3 1 4 2 4", "1,2 3,4 1,4 2,4 1,3 2,3",
       "3 1 4 2 5 1 6 2"},
      {Structure::summer_and_winter, 4, "1 3 2 3 1 4 2 4 1 5 2 5 1 6 2 6",
       "1,2 3,4,5,6 1,4,5,6 2,4,5,6 1,3,5,6 2,3,5,6 1,3,4,6 2,3,4,6 1,3,4,5 2,3,4,5",
       "3 1 4 2 5 1 6 2 7 1 8 2 9 1 10 2"},
      {Structure::double_two_tie, 2, "1 3 2 4 1 5 2 6", "1,2 3,4,5,6 1,5,6 2,5,6 1,3,4 2,3,4",
       "3 1 4 2 5 1 6 2"},
      {Structure::double_two_tie, 4, "1 3 2 4 1 5 2 6 1 7 2 8 1 9 2 10",
       "1,2 3,4,5,6,7,8,9,10 1,5,6,7,8,9,10 2,5,6,7,8,9,10 1,3,4,7,8,9,10 2,3,4,7,8,9,10 "
       "1,3,4,5,6,9,10 2,3,4,5,6,9,10 1,3,4,5,6,7,8 2,3,4,5,6,7,8",
       "3 1 4 2 5 1 6 2 7 1 8 2 9 1 10 2"},
      {Structure::overshot, 2, "1 2 1 2 3 2 3 2", "1,3 2,4 3,4 1,4", "3 1 3 2 4 1 4 2"},
      {Structure::overshot, 4, "1 2 1 2 3 2 3 2 3 4 3 4 1 4 1 4", "1,3 2,4 3,4 1,4 1,2 2,3",
       "3 1 3 2 4 1 4 2 5 1 5 2 6 1 6 2"},
      {Structure::monks_belt, 2, "1 2 1 2 3 4 3 4", "1,3 2,4 3,4 1,2", "3 1 3 2 4 1 4 2"},
      {Structure::monks_belt, 4, "1 2 1 2 3 4 3 4 5 6 5 6 7 8 7 8",
       "1,3,5,7 2,4,6,8 3,4,5,6,7,8 1,2,5,6,7,8 1,2,3,4,7,8 1,2,3,4,5,6",
       "3 1 3 2 4 1 4 2 5 1 5 2 6 1 6 2"},
      {Structure::crackle, 2, "1 2 3 2 1 2 3 4 3", "1,3 2,4 1,4 1,2", "3 1 3 2 4 1 4 2"},
      {Structure::crackle, 4, "1 2 3 2 1 2 3 4 3 2 3 4 1 4 3 4 1 2 1", "1,3 2,4 1,4 1,2 2,3 3,4",
       "3 1 3 2 4 1 4 2 5 1 5 2 6 1 6 2"},
      {Structure::ms_and_os, 2, "1 2 1 2 3 4 3 4 1 3 1 3 2 4 2 4", "1,2 3,4 1,3 2,4",
       "1 2 1 2 1 2 1 2 3 4 3 4 3 4 3 4"},
      {Structure::bronson_lace, 2, "1 3 1 3 1 2 1 4 1 4 1 2", "1 2,3,4 2,4 2,3",
       "1 3 1 3 1 2 1 4 1 4 1 2"},
      {Structure::bronson_lace, 4, "1 3 1 3 1 2 1 4 1 4 1 2 1 5 1 5 1 2 1 6 1 6 1 2",
       "1 2,3,4,5,6 2,4,5,6 2,3,5,6 2,3,4,6 2,3,4,5",
       "1 3 1 3 1 2 1 4 1 4 1 2 1 5 1 5 1 2 1 6 1 6 1 2"},
      {Structure::spot_bronson, 2, "1 2 1 2 1 3 1 3", "1 2,3 3 2", "3 1 3 2 4 1 4 2"},
      {Structure::spot_bronson, 4, "1 2 1 2 1 3 1 3 1 4 1 4 1 5 1 5",
       "1 2,3,4,5 3,4,5 2,4,5 2,3,5 2,3,4", "3 1 3 2 4 1 4 2 5 1 5 2 6 1 6 2"},
      {Structure::huck_lace, 2, "1 3 1 3 1 2 4 2 4 2", "1,4 2,3 1,4 2 1 2,3",
       "1 4 3 4 3 2 1 6 5 6 5"},
      {Structure::huck_lace, 4, "1 3 1 3 1 2 4 2 4 2 1 5 1 5 1 2 6 2 6 2",
       "1,4,6 2,3,5 1,4,6 2,5 1,6 2,3,5 1,4,6 2,3 1,4 2,3,5",
       "1 4 3 4 3 2 1 6 5 6 5 2 1 8 7 8 7 2 1 10 9 10 9"},
      {Structure::swedish_lace, 2, "1 3 1 3 1 2 4 2 4 2", "1,4 2,3 1,4 2,4 1,3 2,3",
       "1 4 3 4 3 2 1 6 5 6 5"},
      {Structure::swedish_lace, 4, "1 3 1 3 1 2 4 2 4 2 1 5 1 5 1 2 6 2 6 2",
       "1,4,6 2,3,5 1,4,5,6 2,4,5,6 1,3,5,6 2,3,5,6 1,3,4,6 2,3,4,6 1,3,4,5 2,3,4,5",
       "1 4 3 4 3 2 1 6 5 6 5 2 1 8 7 8 7 2 1 10 9 10 9"},
      {Structure::double_weave, 2, "1 5 2 6 3 7 4 8",
       "1,3,5,6 3,4,5,7 2,4,5,6 3,4,6,8 1,3,7,8 1,2,5,7 2,4,7,8 1,2,6,8", "1 2 3 4 5 6 7 8"},
      {Structure::double_weave, 4, "1 9 2 10 3 11 4 12 5 13 6 14 7 15 8 16",
       "1,3,5,7,9,10 3,4,5,6,7,8,9,11,13,15 2,4,6,8,9,10 3,4,5,6,7,8,10,12,14,16 "
       "1,3,5,7,11,12 1,2,5,6,7,8,9,11,13,15 2,4,6,8,11,12 1,2,5,6,7,8,10,12,14,16 "
       "1,3,5,7,13,14 1,2,3,4,7,8,9,11,13,15 2,4,6,8,13,14 1,2,3,4,7,8,10,12,14,16 "
       "1,3,5,7,15,16 1,2,3,4,5,6,9,11,13,15 2,4,6,8,15,16 1,2,3,4,5,6,10,12,14,16",
       "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16"},
  };
  for (const UnitCase& c : cases) {
    SCOPED_TRACE(std::string(info(c.structure).name) + " on " + std::to_string(c.blocks) +
                 " blocks");
    Draft d = substituted(straight_profile(c.blocks), choice(c.structure));
    EXPECT_EQ(listed(d.threading), c.threading);
    EXPECT_EQ(listed(d.tieup), c.tieup);
    EXPECT_EQ(listed(d.picks), c.treadling);
    EXPECT_EQ(d.treadles, static_cast<int>(d.tieup.size()));
    EXPECT_EQ(d.harnesses, harnesses_for(c.structure, c.blocks));
    EXPECT_EQ(d.treadles, treadles_for(choice(c.structure), c.blocks));
  }
}

TEST(Blocks, TheTitleNamesTheStructureAndItsHarnesses) {
  Draft d = substituted(straight_profile(4), choice(Structure::summer_and_winter));
  EXPECT_EQ(d.title, "PROFILE, SUMMER AND WINTER ON 6 HARNESSES");
  EXPECT_TRUE(d.rising_shed);
}

TEST(Blocks, SummerAndWinterInPairsWithoutTabby) {
  BlockChoice c = choice(Structure::summer_and_winter);
  c.pairs = true;
  Draft with_tabby = substituted(straight_profile(2), c);
  EXPECT_EQ(listed(with_tabby.picks), "3 1 4 2 4 1 3 2 5 1 6 2 6 1 5 2");
  c.tabby = false;
  Draft bare = substituted(straight_profile(2), c);
  EXPECT_EQ(listed(bare.tieup), "1,4 2,4 1,3 2,3");
  EXPECT_EQ(listed(bare.picks), "1 2 2 1 3 4 4 3");
}

TEST(Blocks, UnitsPerSquareAndTheUnitsSize) {
  Draft profile = straight_profile(2);
  BlockChoice c = choice(Structure::overshot);
  c.unit_threads = 6;
  c.units = 2;
  Draft d = substituted(profile, c);
  EXPECT_EQ(listed(d.threading), "1 2 1 2 1 2 1 2 1 2 1 2 3 2 3 2 3 2 3 2 3 2 3 2");
  EXPECT_EQ(d.pick_count(), 2 * 2 * 3 * 2);  // squares, units, pattern picks, each with tabby
}

// Where a block follows itself, or a block of the same tie, the lace weaves
// take the other tie's thread between them; the treadling a tabby.
TEST(Blocks, IncidentalsJoinUnitsThatWouldClash) {
  Draft profile = straight_profile(3);
  profile.threading = {1, 1, 4, 2, 2, 1};  // A A C B B A
  Draft huck = substituted(profile, choice(Structure::huck_lace));
  EXPECT_EQ(listed(huck.threading),
            "1 3 1 3 1 2 1 3 1 3 1 2 1 5 1 5 1 2 4 2 4 2 1 2 4 2 4 2 1 3 1 3 1");
  Draft crackle = substituted(profile, choice(Structure::crackle));
  EXPECT_EQ(listed(crackle.threading), "1 2 3 2 1 2 3 2 1 2 3 4 1 4 3 2 3 4 3 2 3 4 3 2 1 2 3 2");
}

// Twill blocks weave the profile's cloth magnified: where the profile's
// warp is up the unit is the 3/1 twill, where its weft is, the 1/3.
TEST(Blocks, TwillBlocksWeaveTheProfileMagnified) {
  Draft profile;
  profile.harnesses = 3;
  profile.treadles = 3;
  profile.threading = {1, 2, 4, 1, 2};
  profile.tieup = {1 | 4, 2, 1 | 2 | 4};
  profile.picks = {1, 2, 4, 2, 1};
  BlockChoice c = choice(Structure::twill_blocks);
  c.units = 2;
  Draft d = substituted(profile, c);
  Drawdown small = weave(profile);
  Drawdown big = weave(d);
  ASSERT_EQ(big.threads, 5 * 8);
  ASSERT_EQ(big.picks, 5 * 8);
  for (int q = 0; q < big.picks; ++q)
    for (int x = 0; x < big.threads; ++x) {
      bool pattern = small.warp_on_top(q / 8, x / 8);
      int offset = ((x % 4) - (q % 4) + 4) % 4;
      bool expected = pattern ? offset < 3 : offset == 3;
      ASSERT_EQ(big.warp_on_top(q, x), expected) << "pick " << q + 1 << ", thread " << x + 1;
    }
}

// The lace weaves' cloth, block A in pattern and B not: in both, A's weft
// floats over its five threads on the second and fourth picks; huck weaves
// B in plain weave, Swedish lace floats B's pattern threads over all five.
TEST(Blocks, LaceFloatsWhereTheBlockIsInPattern) {
  auto rows = [](Structure s) {
    Draft profile = straight_profile(2);
    profile.picks = {1};  // block treadle 1: A in pattern
    Drawdown w = weave(substituted(profile, choice(s)));
    std::vector<std::string> out;
    for (int p = 0; p < w.picks; ++p) {
      std::string row;
      for (int t = 0; t < w.threads; ++t) row += w.warp_on_top(p, t) ? 'X' : '.';
      out.push_back(row);
    }
    return out;
  };
  EXPECT_EQ(rows(Structure::huck_lace),
            (std::vector<std::string>{"X.X.X.X.X.", ".....X.X.X", "X.X.X.X.X.", ".....X.X.X",
                                      "X.X.X.X.X."}));
  EXPECT_EQ(rows(Structure::swedish_lace),
            (std::vector<std::string>{"X.X.X.X.X.", ".....XXXXX", "X.X.X.X.X.", ".....XXXXX",
                                      "X.X.X.X.X."}));
}

struct RoundTrip {
  const char* what;
  Structure structure;
  int units = 1;
  bool tabby = true;
  bool pairs = false;
  int unit_threads = 4;
  bool liftplan = false;
};

TEST(Blocks, ASubstitutedDraftReadsBackAsItsProfile) {
  const RoundTrip cases[] = {
      {"twill", Structure::twill_blocks, 2},
      {"twill, liftplan", Structure::twill_blocks, 1, true, false, 4, true},
      {"summer and winter", Structure::summer_and_winter},
      {"summer and winter in pairs", Structure::summer_and_winter, 2, true, true},
      {"summer and winter, no tabby", Structure::summer_and_winter, 1, false},
      {"summer and winter, liftplan", Structure::summer_and_winter, 3, true, false, 4, true},
      {"double two-tie", Structure::double_two_tie},
      {"overshot", Structure::overshot},
      {"overshot of 6", Structure::overshot, 2, true, false, 6},
      {"overshot, liftplan", Structure::overshot, 1, false, false, 2, true},
      {"monk's belt", Structure::monks_belt, 3},
      {"crackle", Structure::crackle, 2},
      {"Bronson lace", Structure::bronson_lace},
      {"spot Bronson", Structure::spot_bronson, 1, true, false, 6},
      {"huck", Structure::huck_lace, 2},
      {"huck, liftplan", Structure::huck_lace, 1, true, false, 4, true},
      {"Swedish lace", Structure::swedish_lace},
      {"double weave", Structure::double_weave},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.what);
    // Blocks out of order, followed by themselves and skipped; a treadle
    // tied to no block and one to two.
    Draft profile;
    profile.title = "STAR";
    profile.harnesses = 4;
    profile.treadles = 4;
    profile.threading = {1, 2, 2, 4, 8, 1, 4, 1, 1};
    profile.tieup = {1, 2 | 4, 8, 0};
    profile.picks = {1, 2, 2, 4, 8, 1, 2};
    profile.warp_colours.assign(9, Rgb{255, 255, 255});
    profile.warp_colours[3] = Rgb{200, 0, 0};
    profile.weft_colours.assign(7, Rgb{0, 0, 255});
    profile.weft_colours[4] = Rgb{0, 150, 0};
    if (c.liftplan) {
      profile.treadles = 0;
      profile.tieup.clear();
      profile.picks = {1, 6, 6, 4, 8, 9, 0};
    }
    BlockChoice bc = choice(c.structure);
    bc.units = c.units;
    bc.tabby = c.tabby;
    bc.pairs = c.pairs;
    if (!info(c.structure).unit_threads) bc.unit_threads = c.unit_threads;
    Draft full = substituted(profile, bc);
    auto back = read_back(full, c.units);
    ASSERT_TRUE(std::holds_alternative<ProfileRead>(back)) << std::get<std::string>(back);
    const ProfileRead& r = std::get<ProfileRead>(back);
    EXPECT_EQ(r.profile.title, "STAR");
    EXPECT_EQ(r.profile.harnesses, profile.harnesses);
    EXPECT_EQ(r.profile.treadles, profile.treadles);
    EXPECT_EQ(r.profile.threading, profile.threading);
    EXPECT_EQ(r.profile.tieup, profile.tieup);
    EXPECT_EQ(r.profile.picks, profile.picks);
    EXPECT_EQ(r.profile.warp_colours, profile.warp_colours);
    EXPECT_EQ(r.profile.weft_colours, profile.weft_colours);
    EXPECT_EQ(r.choice.structure, c.structure);
    // J gives no units: they are found, and the structure is still the one
    // that made the draft, not another that makes it again from a longer
    // profile.
    auto found = read_back(full);
    ASSERT_TRUE(std::holds_alternative<ProfileRead>(found)) << std::get<std::string>(found);
    EXPECT_EQ(std::get<ProfileRead>(found).choice.structure, c.structure)
        << info(std::get<ProfileRead>(found).choice.structure).name;
    // (Two units of 6 threads are one of 12: the larger is taken.)
    auto square = [](const BlockChoice& bc) {
      return bc.units * (info(bc.structure).unit_threads ? 1 : bc.unit_threads);
    };
    EXPECT_EQ(square(std::get<ProfileRead>(found).choice), square(bc));
    EXPECT_EQ(std::get<ProfileRead>(found).profile.threading, profile.threading);
  }
}

TEST(Blocks, TheUnitsPerSquareAreFoundWhereNotGiven) {
  BlockChoice c = choice(Structure::summer_and_winter);
  c.units = 3;
  Draft full = substituted(straight_profile(3), c);
  auto back = read_back(full);
  ASSERT_TRUE(std::holds_alternative<ProfileRead>(back));
  EXPECT_EQ(std::get<ProfileRead>(back).choice.units, 3);
  EXPECT_EQ(std::get<ProfileRead>(back).profile.threading, straight_profile(3).threading);
}

// One block all the way, 102 units of it: more than a square takes, so
// the squares are of 51.
TEST(Blocks, UnitsPastTheMostASquareTakesAreFoundInFewerSquares) {
  Draft profile;
  profile.harnesses = 1;
  profile.threading.assign(34, 1);
  profile.picks.assign(34, 0);  // a liftplan: background all the way
  BlockChoice c = choice(Structure::swedish_lace);
  c.units = 3;
  auto back = read_back(substituted(profile, c));
  ASSERT_TRUE(std::holds_alternative<ProfileRead>(back)) << std::get<std::string>(back);
  EXPECT_EQ(std::get<ProfileRead>(back).choice.units, 51);
  EXPECT_EQ(std::get<ProfileRead>(back).profile.threading, std::vector<Mask>(2, 1));
}

TEST(Blocks, WhatIsNotMadeOfUnitsIsRefused) {
  // (A point twill is overshot of two-thread units: this is neither.)
  Draft twill;
  twill.harnesses = 4;
  twill.treadles = 4;
  twill.threading = {1, 1, 2, 4, 8};
  twill.tieup = {3, 6, 12, 9};
  twill.picks = {1, 2, 4, 8};
  auto r = read_back(twill);
  ASSERT_TRUE(std::holds_alternative<std::string>(r));
  EXPECT_EQ(std::get<std::string>(r), "THE THREADING IS NOT MADE OF BLOCK UNITS");

  // Summer and winter's threading treadled as a twill.
  Draft sw = substituted(straight_profile(2), choice(Structure::summer_and_winter));
  sw.picks = {1 << 2, 1 << 3, 1 << 4, 1 << 5};
  r = read_back(sw);
  ASSERT_TRUE(std::holds_alternative<std::string>(r));
  EXPECT_EQ(std::get<std::string>(r), "THE TREADLING IS NOT MADE OF BLOCK UNITS");
}

TEST(Blocks, WhatAStructureCannotWeaveIsRefusedInOneLine) {
  auto refusal = [](const Draft& profile, const BlockChoice& c) {
    auto r = substitute(profile, c, "");
    return std::holds_alternative<std::string>(r) ? std::get<std::string>(r) : "(substituted)";
  };
  Draft wide = straight_profile(20);
  EXPECT_EQ(refusal(wide, choice(Structure::twill_blocks)),
            "TWILL BLOCKS ON 64 HARNESSES TAKES AT MOST 16 BLOCKS; THIS PROFILE HAS 20");
  Draft widest = straight_profile(64);
  widest.treadles = 1;
  widest.tieup.resize(1);
  widest.picks = {1};
  EXPECT_EQ(refusal(widest, choice(Structure::summer_and_winter)),
            "SUMMER AND WINTER ON 64 HARNESSES TAKES AT MOST 62 BLOCKS; THIS PROFILE HAS 64");
  EXPECT_EQ(refusal(straight_profile(3), choice(Structure::ms_and_os)),
            "M'S AND O'S ON 4 HARNESSES TAKES 2 BLOCKS");
  Draft both = straight_profile(2);
  both.tieup[1] = 3;
  EXPECT_EQ(refusal(both, choice(Structure::ms_and_os)),
            "M'S AND O'S WEAVES ONE BLOCK IN PATTERN AT A TIME; PROFILE TREADLE 2 HAS 2");
  Draft many = straight_profile(4);
  many.treadles = 20;
  many.tieup.resize(20, 1);
  EXPECT_EQ(refusal(many, choice(Structure::twill_blocks)),
            "TWILL BLOCKS NEEDS 80 TREADLES; MAKE THE PROFILE A LIFTPLAN (L) FIRST");
  Draft doubled = straight_profile(2);
  doubled.threading[1] = 3;
  EXPECT_EQ(refusal(doubled, choice(Structure::overshot)),
            "THREAD 2 OF THE PROFILE IS ON MORE THAN ONE HARNESS");
  Draft pressed = straight_profile(2);
  pressed.picks[0] = 3;
  EXPECT_EQ(refusal(pressed, choice(Structure::overshot)),
            "PICK 1 OF THE PROFILE PRESSES MORE THAN ONE TREADLE");
  Draft long_one = straight_profile(2);
  long_one.threading.assign(3000, 1);
  EXPECT_EQ(refusal(long_one, choice(Structure::summer_and_winter)),
            "SUMMER AND WINTER OF THIS PROFILE HAS MORE THAN 10000 THREADS");

  // The longest of them fit on one row of 80 columns, not broken in a word.
  Draft deep = straight_profile(4);
  deep.treadles = 64;
  deep.tieup.resize(64, 1);
  Draft lifted = straight_profile(2);
  lifted.treadles = 0;
  lifted.tieup.clear();
  lifted.picks.assign(10000, 1);
  lifted.picks.back() = 0;
  for (const std::string& line : {refusal(deep, choice(Structure::double_weave)),
                                  refusal(lifted, choice(Structure::ms_and_os)),
                                  refusal(wide, choice(Structure::double_weave))})
    EXPECT_LE(line.size(), 80u) << line;
  EXPECT_EQ(refusal(lifted, choice(Structure::ms_and_os)),
            "M'S AND O'S WEAVES ONE BLOCK IN PATTERN AT A TIME; PROFILE PICK 10000 HAS 0");
}

TEST(Blocks, HarnessesAndTreadlesForBBlocks) {
  struct {
    Structure s;
    int blocks, harnesses, most;
  } cases[] = {
      {Structure::twill_blocks, 3, 12, 16},  {Structure::summer_and_winter, 5, 7, 62},
      {Structure::double_two_tie, 3, 8, 31}, {Structure::overshot, 5, 6, 64},
      {Structure::monks_belt, 3, 6, 32},     {Structure::crackle, 4, 4, 64},
      {Structure::ms_and_os, 2, 4, 2},       {Structure::bronson_lace, 6, 8, 62},
      {Structure::spot_bronson, 3, 4, 63},   {Structure::huck_lace, 6, 8, 62},
      {Structure::swedish_lace, 2, 4, 62},   {Structure::double_weave, 2, 8, 16},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(harnesses_for(c.s, c.blocks), c.harnesses) << info(c.s).name;
    EXPECT_EQ(most_blocks(c.s), c.most) << info(c.s).name;
  }
}

}  // namespace
}  // namespace volan::draft

namespace volan::draft {
namespace {

// The longest floats of a cloth along its threads (a warp thread on one
// face over that many picks) and along its picks, not round the repeat.
struct Longest {
  int warp = 0, weft = 0;
  friend bool operator==(const Longest&, const Longest&) = default;
};
Longest longest_floats(const Drawdown& w) {
  Longest l;
  for (int t = 0; t < w.threads; ++t)
    for (int q = 0, run = 0; q < w.picks; ++q) {
      run = q > 0 && w.warp_on_top(q, t) == w.warp_on_top(q - 1, t) ? run + 1 : 1;
      l.warp = std::max(l.warp, run);
    }
  for (int q = 0; q < w.picks; ++q)
    for (int t = 0, run = 0; t < w.threads; ++t) {
      run = t > 0 && w.warp_on_top(q, t) == w.warp_on_top(q, t - 1) ? run + 1 : 1;
      l.weft = std::max(l.weft, run);
    }
  return l;
}

// Every block woven in pattern alone, each square twice, on a threading
// where blocks follow themselves and each other: the longest floats are
// the structure's own (weft floats growing with a block's width in the
// weft-float weaves, A A in overshot 9; monk's belt's pattern weft under
// every background block on the back), so a thread that never crosses the
// weft in some block, as huck's tie-2 blocks once did, shows as a long one.
TEST(Blocks, NoThreadOrPickFloatsBeyondItsUnit) {
  const struct {
    Structure structure;
    Longest longest;
  } cases[] = {
      {Structure::twill_blocks, {4, 4}},   {Structure::summer_and_winter, {3, 3}},
      {Structure::double_two_tie, {3, 3}}, {Structure::overshot, {3, 9}},
      {Structure::monks_belt, {3, 24}},    {Structure::crackle, {3, 3}},
      {Structure::ms_and_os, {2, 4}},      {Structure::bronson_lace, {5, 5}},
      {Structure::spot_bronson, {3, 9}},   {Structure::huck_lace, {5, 5}},
      {Structure::swedish_lace, {5, 5}},   {Structure::double_weave, {3, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(info(c.structure).name);
    bool two = c.structure == Structure::ms_and_os;
    Draft profile;
    profile.harnesses = two ? 2 : 4;
    profile.threading = two ? std::vector<Mask>{1, 2, 2, 1, 1, 2}
                            : std::vector<Mask>{1, 2, 4, 8, 1, 1, 2, 2, 8, 4, 2, 1};
    profile.tieup = two ? std::vector<Mask>{1, 2} : std::vector<Mask>{1, 2, 4, 8};
    profile.treadles = static_cast<int>(profile.tieup.size());
    for (int t = 0; t < profile.treadles; ++t)
      profile.picks.insert(profile.picks.end(), 2, Mask{1} << t);
    EXPECT_EQ(longest_floats(weave(substituted(profile, choice(c.structure)))), c.longest);
  }
}

}  // namespace
}  // namespace volan::draft
