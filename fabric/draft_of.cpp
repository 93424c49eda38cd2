/*
 * Turns an analysed pattern into a draft of bit masks, with harness or treadle n on bit n - 1.
 * Empty patterns and ones past the suite's limits return before a mask is built.
 */
#include "fabric/draft_of.h"

namespace volan::fabric {

namespace {

// 1 gives 0b01, 2 gives 0b10; n below 1 or past the mask's width would be an undefined shift.
draft::Mask bit(int n) { return draft::Mask{1} << (n - 1); }

}  // namespace

suite::RunDraft draft_of(const std::vector<std::string>& rows, const FabricAnalysis& analysis) {
  int width = analysis.pattern_width, picks = static_cast<int>(rows.size());
  if (width == 0 || picks == 0) return {};
  // Tested before the loops so that harness 65 does not reach bit().
  std::string beyond =
      suite::beyond_limits(analysis.harness_count(), analysis.treadle_count(), width, picks);
  if (!beyond.empty()) return {.beyond = beyond};

  draft::Draft d;
  d.title =
      "FABRIC ANALYSIS, " + std::to_string(picks) + " ROWS, " + std::to_string(width) + " COLUMNS";
  d.program = "TARKE";
  d.harnesses = analysis.harness_count();
  d.treadles = analysis.treadle_count();
  d.rising_shed = true;
  for (int c = 1; c <= width; ++c) d.threading.push_back(bit(analysis.harness_of_column[c - 1]));
  for (int t = 1; t <= d.treadles; ++t) {
    draft::Mask lifted = 0;
    for (int h = 1; h <= d.harnesses; ++h)
      if (analysis.tie_up[h - 1][t - 1] == 'O') lifted |= bit(h);
    d.tieup.push_back(lifted);
  }
  for (int r = 1; r <= picks; ++r) d.picks.push_back(bit(analysis.treadle_of_row[r - 1]));
  return {.draft = d};
}

}  // namespace volan::fabric
