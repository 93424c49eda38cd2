// The letter draft as the suite's draft model, for the drafts folder.
#pragma once

#include <string_view>

#include "suite/drafts.h"

namespace volan::letterdraft {

// The three repeats of the threading on four harnesses, thread 1 the first
// digit; the lift sequence as a treadling on four treadles tied 1-2, 2-3,
// 3-4 and 4-1, pick 1 the first pair; a rising shed. Woven from the file the
// warp is on top exactly at the drawdown's X. The title is the name typed,
// in UTF-8. No draft for a name that gives no threads.
suite::RunDraft draft_of(std::string_view name, std::string_view threading, std::string_view lifts);

}  // namespace volan::letterdraft
