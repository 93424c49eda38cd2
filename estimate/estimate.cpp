#include "estimate/estimate.h"

namespace volan::estimate {

namespace {

constexpr float inches_per_yard = 36;

Reckoned quotient(Reckoned dividend, float divisor) {
  if (!dividend || divisor == 0) return std::nullopt;
  return *dividend / divisor;
}

Reckoned product(Reckoned a, Reckoned b) {
  if (!a || !b) return std::nullopt;
  return *a * *b;
}

}  // namespace

EstimateResults compute_estimate(const EstimateInputs& in) {
  EstimateResults r;

  // The allowances in percent multiply first, then divide by 100, then add
  // the length they apply to.
  float length = in.item_length;
  length = length + in.hem_allowance;
  length = length * in.take_up / 100 + length;
  length = length * in.shrinkage / 100 + length;
  length = length * in.item_count;
  length = length + in.loom_waste;
  r.working_length = length;
  r.warp_yards = length / inches_per_yard;

  const float warp_yards = in.changed_warp_yards;
  r.total_ends = in.width_in_reed * in.ends_per_inch + in.balance_threads;
  r.total_warp_yards = r.total_ends * warp_yards;
  r.warp_pounds = quotient(r.total_warp_yards, in.warp_yards_per_pound);

  // The woven length (the warp less its loom waste) times the picks per inch
  // times the woven width (total ends over ends per inch), in yards.
  float woven_inches = warp_yards * inches_per_yard;
  woven_inches = woven_inches - in.loom_waste;
  const float ends_per_yard = in.ends_per_inch * inches_per_yard;
  Reckoned weft = quotient(woven_inches, ends_per_yard);
  weft = product(weft, in.picks_per_inch);
  weft = product(weft, r.total_ends);
  r.total_weft_yards = weft;
  r.weft_pounds = quotient(r.total_weft_yards, in.weft_yards_per_pound);

  r.warp_cost = product(r.warp_pounds, in.warp_unit_cost);
  r.weft_cost = product(r.weft_pounds, in.weft_unit_cost);

  if (in.overshot) {
    // The pattern weft is reckoned at the same yardage as the ground weft.
    r.overshot_pounds = quotient(r.total_weft_yards, in.overshot_yards_per_pound);
    r.overshot_cost = product(r.overshot_pounds, in.overshot_unit_cost);
  } else {
    r.overshot_pounds = std::nullopt;
    r.overshot_cost = 0.0f;
  }

  if (r.warp_cost && r.weft_cost && r.overshot_cost)
    r.project_cost = (*r.warp_cost + *r.weft_cost) + *r.overshot_cost;
  return r;
}

bool answers_no_overshot(std::string_view answer) { return answer == "N" || answer == "n"; }

}  // namespace volan::estimate
