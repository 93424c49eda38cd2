/*
 * Pins the arithmetic of the materials estimate to fixed figures, from the warp length through
 * yards and pounds to the project cost. Most cases start from one shared project, change an input
 * or two and compare the results that should follow. Figures that single precision holds exactly
 * are compared with EXPECT_EQ, the rest within a tolerance. The later cases cover rounding at a
 * half, results left undefined by a zero divisor, and the answer that rules out an overshot.
 */
#include "estimate/estimate.h"

#include <gtest/gtest.h>

#include "console/screen/format.h"

namespace volan::estimate {
namespace {

// Two placemats in rosepath, the warp raised to 3.5 yards, with an overshot.
EstimateInputs placemats() {
  EstimateInputs in;
  in.item_length = 30;
  in.hem_allowance = 6;
  in.take_up = 10;
  in.shrinkage = 10;
  in.item_count = 2;
  in.loom_waste = 21;
  // Feeds every yardage after the working length; the 3.00333 yards worked out from the sizes is
  // only reported.
  in.changed_warp_yards = 3.5;
  in.width_in_reed = 10;
  in.ends_per_inch = 24;
  in.balance_threads = 4;
  // Twice the 854 warp yards (244 ends of 3.5 yards), so the warp weighs exactly half a pound.
  in.warp_yards_per_pound = 1708;
  in.picks_per_inch = 24;
  in.weft_yards_per_pound = 1500;
  in.warp_unit_cost = 20;
  in.weft_unit_cost = 18;
  in.overshot = true;
  in.overshot_yards_per_pound = 900;
  in.overshot_unit_cost = 24;
  return in;
}

TEST(Estimate, PlacematsWithOvershot) {
  EstimateResults r = compute_estimate(placemats());
  // 30 + 6 = 36 inches an item, 39.6 after take-up, 43.56 after shrinkage, which applies to the
  // lengthened warp; two items make 87.12, and 21 of loom waste gives 108.12.
  EXPECT_FLOAT_EQ(r.working_length, 108.12f);
  EXPECT_NEAR(r.warp_yards, 3.00333f, 1e-5);
  EXPECT_EQ(r.total_ends, 244);
  EXPECT_EQ(r.total_warp_yards, 854);
  EXPECT_EQ(r.warp_pounds, 0.5f);
  // (126 - 21) / 864 * 24 * 244: the loom waste comes off once, not per item.
  EXPECT_NEAR(*r.total_weft_yards, 711.6667f, 1e-3);
  EXPECT_NEAR(*r.weft_pounds, 0.474444f, 1e-6);
  EXPECT_FLOAT_EQ(*r.warp_cost, 10);
  EXPECT_NEAR(*r.weft_cost, 8.54f, 1e-5);
  // The overshot takes the same 711.6667 yards as the ground weft, here divided by 900 yards per
  // pound.
  EXPECT_NEAR(*r.overshot_pounds, 0.790741f, 1e-6);
  EXPECT_NEAR(*r.overshot_cost, 18.97778f, 1e-4);
  EXPECT_NEAR(*r.project_cost, 37.51778f, 1e-4);
}

TEST(Estimate, WithoutOvershotTheProjectIsWarpAndWeft) {
  EstimateInputs in = placemats();
  in.overshot = false;
  EstimateResults r = compute_estimate(in);
  // The cost must be a defined 0, not nullopt, because the project cost is summed only when all
  // three costs are defined.
  EXPECT_EQ(r.overshot_cost, 0.0f);
  EXPECT_FALSE(r.overshot_pounds);
  EXPECT_EQ(*r.project_cost, *r.warp_cost + *r.weft_cost);
  EXPECT_NEAR(*r.project_cost, 18.54f, 1e-5);
}

TEST(Estimate, WorkingLengthAllowances) {
  struct {
    float take_up, shrinkage, item_count;
    float working_length;
  } cases[] = {
      {10, 10, 2, 108.12f}, {0, 10, 2, 100.2f},  // no take-up leaves the length as it was
      {10, 0, 2, 100.2f},   {0, 0, 2, 93},
      {0, 0, 3, 129},   // the hems once per item, the loom waste once
      {10, 10, 0, 21},  // no items: only the loom waste
  };
  for (const auto& c : cases) {
    EstimateInputs in = placemats();
    in.take_up = c.take_up;
    in.shrinkage = c.shrinkage;
    in.item_count = c.item_count;
    EstimateResults r = compute_estimate(in);
    EXPECT_FLOAT_EQ(r.working_length, c.working_length)
        << c.take_up << " " << c.shrinkage << " " << c.item_count;
    EXPECT_FLOAT_EQ(r.warp_yards, c.working_length / 36);
  }
}

TEST(Estimate, BalanceThreadsAddOrTakeAwayEnds) {
  struct {
    // Nothing clamps the count: 240 - 250 gives -10 ends, and both yardages turn negative with it.
    float balance, total_ends;
  } cases[] = {{4, 244}, {0, 240}, {-4, 236}, {-250, -10}};
  for (const auto& c : cases) {
    EstimateInputs in = placemats();
    in.balance_threads = c.balance;
    EstimateResults r = compute_estimate(in);
    EXPECT_EQ(r.total_ends, c.total_ends);
    EXPECT_FLOAT_EQ(r.total_warp_yards, c.total_ends * 3.5f);
    EXPECT_FLOAT_EQ(*r.total_weft_yards, 105.0f / 864 * 24 * c.total_ends);
  }
}

TEST(Estimate, ASmallerWarpLengthIsUsedThroughout) {
  EstimateInputs in = placemats();
  in.changed_warp_yards = 2;  // below the 3.0 yards worked out
  EstimateResults r = compute_estimate(in);
  EXPECT_EQ(r.total_warp_yards, 488);
  // 2 yards are 72 inches, less 21 of loom waste leaves 51 to weave.
  EXPECT_NEAR(*r.total_weft_yards, 51.0f / 864 * 24 * 244, 1e-3);
  EXPECT_EQ(*r.warp_pounds, 488.0f / 1708);
}

// Worked in double precision, or with the percentages as factors, these show
// 17.9 and 943.3; in single precision in the weaver's order the last digit
// falls just below the half.
TEST(Estimate, SinglePrecisionInTheWeaversOrder) {
  EstimateInputs in;
  in.item_length = 54;
  in.hem_allowance = 12;
  in.take_up = 0;
  in.shrinkage = 20;
  in.item_count = 8;
  in.loom_waste = 9;
  // The exact value sits on a half: 66 inches grow to 79.2, eight items and the waste make 642.6,
  // and 642.6 / 36 = 17.85.
  EXPECT_EQ(format_picture("######.#", compute_estimate(in).warp_yards), "    17.8");

  in.loom_waste = 2;
  in.changed_warp_yards = 2.5;
  in.width_in_reed = 43;
  in.ends_per_inch = 24;
  in.balance_threads = -3;
  in.picks_per_inch = 9;
  EstimateResults r = compute_estimate(in);
  EXPECT_EQ(r.total_ends, 1029);
  // Another exact half: 88 woven inches / 864 * 9 * 1029 = 943.25. The yards per pound are still 0
  // here, which leaves the pounds undefined but not this yardage.
  EXPECT_EQ(format_picture("######.#", *r.total_weft_yards), "   943.2");
}

TEST(Estimate, ADivisorOfZeroLeavesEveryResultFromItUndefined) {
  struct {
    const char* divisor;
    void (*zero)(EstimateInputs&);
    bool overshot;
    // Defined or not: warp pounds, weft yards, weft pounds, warp cost,
    // weft cost, overshot pounds, overshot cost, project cost.
    bool defined[8];
  } cases[] = {
      {"warp yards per pound",
       [](EstimateInputs& in) { in.warp_yards_per_pound = 0; },
       true,
       {false, true, true, false, true, true, true, false}},
      {"ends per inch",
       [](EstimateInputs& in) { in.ends_per_inch = 0; },
       true,
       {true, false, false, true, false, false, false, false}},
      {"weft yards per pound",
       [](EstimateInputs& in) { in.weft_yards_per_pound = 0; },
       true,
       {true, true, false, true, false, true, true, false}},
      {"overshot yards per pound",
       [](EstimateInputs& in) { in.overshot_yards_per_pound = 0; },
       true,
       {true, true, true, true, true, false, false, false}},
      {"overshot yards per pound, no overshot",
       [](EstimateInputs& in) { in.overshot_yards_per_pound = 0; },
       false,
       {true, true, true, true, true, false, true, true}},
  };
  // An undefined result spreads only to what is reckoned from it. With 0 ends per inch the 4
  // balance threads still give a warp weight, while the overshot falls with the weft yardage; with
  // 0 weft yards per pound the overshot stands, since it uses the yardage and not the weft pounds.
  for (const auto& c : cases) {
    EstimateInputs in = placemats();
    in.overshot = c.overshot;
    c.zero(in);
    EstimateResults r = compute_estimate(in);
    // Must keep the order of the flags in `defined`, as the two are matched by index.
    const Reckoned* results[] = {&r.warp_pounds,   &r.total_weft_yards, &r.weft_pounds,
                                 &r.warp_cost,     &r.weft_cost,        &r.overshot_pounds,
                                 &r.overshot_cost, &r.project_cost};
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(results[i]->has_value(), c.defined[i]) << c.divisor << ", result " << i;
  }
}

TEST(Estimate, ZeroOverZeroIsUndefinedToo) {
  EstimateInputs in = placemats();
  in.width_in_reed = 0;
  in.balance_threads = 0;
  in.ends_per_inch = 0;
  in.warp_yards_per_pound = 0;
  EstimateResults r = compute_estimate(in);
  EXPECT_EQ(r.total_warp_yards, 0);
  // Floating-point 0 / 0 would give a NaN inside a defined result; the divisor is tested before
  // dividing, so the result is nullopt instead.
  EXPECT_FALSE(r.warp_pounds);
  EXPECT_FALSE(r.total_weft_yards);
  EXPECT_FALSE(r.project_cost);
}

TEST(Estimate, OnlyExactlyNOrSmallNMeansNoOvershot) {
  struct {
    const char* answer;
    bool no_overshot;
  } cases[] = {{"N", true},  {"n", true},  {"NO", false}, {"no", false}, {"", false},
               {"Y", false}, {"y", false}, {"NN", false}, {"N ", false}};
  // The whole answer is compared, with no trimming or prefix match, so "N " and an empty answer
  // both count as wanting an overshot.
  for (const auto& c : cases) EXPECT_EQ(answers_no_overshot(c.answer), c.no_overshot) << c.answer;
}

}  // namespace
}  // namespace volan::estimate
