// Small drafts the weaving tests weave.
#pragma once

#include <initializer_list>
#include <vector>

#include "draft/draft.h"

namespace volan::weaving::fixtures {

inline draft::Mask on(std::initializer_list<int> numbers) {  // harnesses or treadles from 1
  draft::Mask m = 0;
  for (int n : numbers) m |= draft::Mask{1} << (n - 1);
  return m;
}

// Threads on the harnesses given (0: unthreaded), the tie-up per treadle,
// picks on the treadles given (treadles 0: a liftplan, picks on harnesses).
inline draft::Draft make(int harnesses, int treadles, std::vector<int> threading,
                         std::vector<std::vector<int>> tieup, std::vector<int> treadling,
                         std::vector<int> liftplan = {}) {
  draft::Draft d;
  d.title = "FIXTURE";
  d.harnesses = harnesses;
  d.treadles = treadles;
  for (int h : threading) d.threading.push_back(h ? on({h}) : 0);
  for (auto& ties : tieup) {
    draft::Mask m = 0;
    for (int h : ties) m |= on({h});
    d.tieup.push_back(m);
  }
  for (int t : treadling) d.picks.push_back(t ? on({t}) : 0);
  for (int h : liftplan) d.picks.push_back(h ? on({h}) : 0);
  return d;
}

// A straight twill on four: threading 1 2 3 4, 2/2 tie-up, treadled 1 2 3 4.
inline draft::Draft twill() {
  return make(4, 4, {1, 2, 3, 4}, {{1, 2}, {2, 3}, {3, 4}, {4, 1}}, {1, 2, 3, 4});
}

}  // namespace volan::weaving::fixtures
