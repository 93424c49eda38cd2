// The analysis's result as the suite's draft model, for the drafts folder.
#pragma once

#include <string_view>

#include "analysis/derive.h"
#include "draft/draft.h"

namespace volan::analysis {

// Warp thread 1 is column 1, pick 1 row 1 (the top row, typed first). The
// file has the rising-shed tie-up and a rising shed, so woven from it the
// warp is on top exactly where the drawdown has a 0 (a 1 is a weft crossing
// over the warp). `derived` is a draft within the loom's limits.
draft::Draft draft_of(const Drawdown& drawdown, const Draft& derived, std::string_view program);

}  // namespace volan::analysis
