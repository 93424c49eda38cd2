// A cloth analysed into the draft that weaves it: each distinct warp column
// (an all-weft one too) gets a harness and each distinct weft row a treadle,
// numbered in the order they first appear from thread 1 and pick 1; a
// treadle is tied to the harnesses its row raises (a rising shed). Plain
// values, for cloths of any size.
#pragma once

#include <optional>

#include "draft/cloth.h"
#include "draft/draft.h"

namespace volan::draft {

struct Analysis {
  int harnesses = 0;  // the distinct warp columns
  int treadles = 0;   // the distinct weft rows
  // Set when a loom within the draft's limits weaves it (at most 64
  // harnesses and 64 treadles).
  std::optional<Draft> draft;
  // Set where the harnesses fit but the treadles do not (more than 64):
  // the liftplan that weaves it, for a dobby.
  std::optional<Draft> liftplan;
};

Analysis analyse_cloth(const Cloth& cloth);

}  // namespace volan::draft
