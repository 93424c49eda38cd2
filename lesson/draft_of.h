// The lesson's draft as the suite's draft model, for the drafts folder.
#pragma once

#include <span>

#include "lesson/drawdown.h"
#include "suite/drafts.h"

namespace volan::lesson {

// The harness a typed value names: a whole number from 1 up; 0 for a value
// that names none (0, a fraction, a negative number).
int harness_named(float typed);

// The typed threads, the six treadles' tie-up (`tie_up` holds treadle 0
// first, as the lesson's table does) and the typed picks, with a rising
// shed. Thread 1 is the first typed, pick 1 the top row. A value that names
// no harness leaves its thread unthreaded or its tie out, and a pick whose
// number names none of the six treadles presses none, so woven from the
// file such a thread, and such a pick, is weft throughout: the warp is on
// top exactly at the stars except where a star came from two equal values
// that name no harness. The draft has 4 harnesses, or more where a value
// names more; one naming more than a file holds gives no draft but the
// reason.
suite::RunDraft draft_of(std::span<const float> threading, std::span<const TreadleTie> tie_up,
                         std::span<const float> treadling);

}  // namespace volan::lesson
