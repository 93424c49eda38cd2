// Two drafts every weaver knows, for the tests and benchmarks of what
// takes drafts in: a straight 2/2 twill on four harnesses and a plain weave
// on two, rising shed, one repeat each.
#pragma once

#include "draft/draft.h"

namespace volan::draft::test_weaves {

inline Draft twill() {
  Draft d;
  d.harnesses = 4;
  d.treadles = 4;
  d.threading = {1, 2, 4, 8};
  d.tieup = {1 | 2, 2 | 4, 4 | 8, 8 | 1};
  d.picks = {1, 2, 4, 8};
  return d;
}

inline Draft plain() {
  Draft d;
  d.harnesses = 2;
  d.treadles = 2;
  d.threading = {1, 2};
  d.tieup = {1, 2};
  d.picks = {1, 2};
  return d;
}

}  // namespace volan::draft::test_weaves
