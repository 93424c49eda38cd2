// The arithmetic of a materials estimate: from the sizes, setts and yarn
// counts of a weaving project to its yards, pounds and costs. No I/O; the
// dialogue asks for the inputs and shows these results one by one.
#pragma once

#include <optional>
#include <string_view>

namespace volan::estimate {

// A result that may be undefined: nullopt when one of the divisors on its way
// was 0 (yards per pound, or ends per inch in the weft yardage).
using Reckoned = std::optional<float>;

struct EstimateInputs {
  float item_length = 0;    // inches
  float hem_allowance = 0;  // inches, added to each item
  float take_up = 0;        // percent: warp taken up by the interlacing of the weft
  float shrinkage = 0;      // percent lost in washing
  float item_count = 0;
  float loom_waste = 0;          // inches, once for the whole warp (tie-on and the unweavable end)
  float changed_warp_yards = 0;  // the warp length the weaver settles on, typed
  float width_in_reed = 0;       // inches
  float ends_per_inch = 0;       // warp threads per inch of width (the sett)
  float balance_threads = 0;     // ends added or taken away to balance the pattern
  float warp_yards_per_pound = 0;
  float picks_per_inch = 0;  // weft threads per inch of length
  float weft_yards_per_pound = 0;
  float warp_unit_cost = 0;  // dollars per pound
  float weft_unit_cost = 0;
  bool overshot = false;  // a pattern weft besides the ground weft
  float overshot_yards_per_pound = 0;
  float overshot_unit_cost = 0;
};

struct EstimateResults {
  float working_length = 0;  // inches of warp, every allowance and the loom waste included
  float warp_yards = 0;      // the working length in yards, before the weaver changes it
  float total_ends = 0;
  float total_warp_yards = 0;
  Reckoned warp_pounds;
  Reckoned total_weft_yards;
  Reckoned weft_pounds;
  Reckoned warp_cost;
  Reckoned weft_cost;
  Reckoned overshot_pounds;  // also nullopt when the project has no overshot
  Reckoned overshot_cost;    // 0 when the project has no overshot
  Reckoned project_cost;
};

// Every result, in single precision and in the order a weaver works it out on
// paper; changing that order changes the last digits and so the rounding.
// A result depends only on inputs asked for before it, so the dialogue may
// reckon with the later inputs still unset.
EstimateResults compute_estimate(const EstimateInputs& in);

// Exactly "N" or "n" means no overshot; every other answer asks about one.
bool answers_no_overshot(std::string_view answer);

}  // namespace volan::estimate
