// Small drafts the drawdown tests weave.
#pragma once

#include "draft/draft.h"

namespace volan::drawdown {

// A 2/2 twill on four harnesses: six threads drawn 1,2,3,4,1,2; treadle 1
// raises harnesses 1 and 2, treadle 2 raises 2 and 3, and so on round;
// three picks on treadles 1, 2 and 3.
inline draft::Draft twill() {
  draft::Draft d;
  d.harnesses = 4;
  d.treadles = 4;
  d.threading = {1, 2, 4, 8, 1, 2};
  d.tieup = {0b0011, 0b0110, 0b1100, 0b1001};
  d.picks = {1, 2, 4};
  return d;
}

// The same twill over any number of threads and picks, threaded and
// treadled straight.
inline draft::Draft straight_draft(int threads, int picks) {
  draft::Draft d = twill();
  d.threading.resize(threads);
  d.picks.resize(picks);
  for (int t = 0; t < threads; ++t) d.threading[t] = draft::Mask{1} << (t % 4);
  for (int p = 0; p < picks; ++p) d.picks[p] = draft::Mask{1} << (p % 4);
  return d;
}

}  // namespace volan::drawdown
