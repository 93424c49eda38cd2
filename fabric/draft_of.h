// The fabric analysis as the suite's draft model, for the drafts folder.
#pragma once

#include <string>
#include <vector>

#include "fabric/analyse.h"
#include "suite/drafts.h"

namespace volan::fabric {

// Warp thread 1 is column 1 (the leftmost), pick 1 row 1 (the bottom of the
// cloth, typed first); the analysis's threading, tie-up ("O": the treadle
// raises the harness) and treadling, with a rising shed. Woven from the file
// the warp is on top exactly where a row shows "1"; a crossing a short row
// does not reach is weft. No draft for an empty pattern; none either, with
// the reason, for one beyond what a file holds.
suite::RunDraft draft_of(const std::vector<std::string>& rows, const FabricAnalysis& analysis);

}  // namespace volan::fabric
