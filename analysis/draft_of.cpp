/*
 * Packs the 0/1 grids of a derived draft into one bit mask per warp thread, treadle and pick. Grid
 * lines and cells count from 1, while the mask lists are indexed from 0 and bit 0 stands for
 * harness or treadle 1.
 */
#include "analysis/draft_of.h"

#include <string>

namespace volan::analysis {

namespace {

// n starts at 1: harness 3 gives 0b100. A mask must have room for bit 17, treadle 18.
draft::Mask bit(int n) { return draft::Mask{1} << (n - 1); }

}  // namespace

draft::Draft draft_of(const Drawdown& drawdown, const Draft& derived, std::string_view program) {
  draft::Draft d;
  d.title = "DRAWDOWN ANALYSIS, " + std::to_string(drawdown.rows) + " ROWS, " +
            std::to_string(drawdown.columns) + " COLUMNS";
  d.program = std::string(program);
  d.harnesses = derived.harnesses;
  d.treadles = derived.treadles;
  d.rising_shed = true;
  d.threading.assign(drawdown.columns, 0);
  for (int c = 1; c <= drawdown.columns; ++c)
    for (int h = 1; h <= derived.harnesses; ++h)
      if (derived.threading(h, c) == 1) d.threading[c - 1] |= bit(h);
  // The tie-up is taken from the complement to agree with rising_shed = true above.
  Grid<most_harnesses, most_treadles> lifted = rising_shed(derived);
  d.tieup.assign(derived.treadles, 0);
  for (int t = 1; t <= derived.treadles; ++t)
    for (int h = 1; h <= derived.harnesses; ++h)
      if (lifted(h, t) == 1) d.tieup[t - 1] |= bit(h);
  d.picks.assign(drawdown.rows, 0);
  for (int r = 1; r <= drawdown.rows; ++r)
    for (int t = 1; t <= derived.treadles; ++t)
      if (derived.treadling(r, t) == 1) d.picks[r - 1] |= bit(t);
  return d;
}

}  // namespace volan::analysis
