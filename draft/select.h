// Threads and picks taken from a draft in a new order, every per-thread and
// per-pick attribute travelling with its thread or pick, so that inserting,
// deleting, repeating, mirroring and reversing keep them aligned.
#pragma once

#include <span>

#include "draft/draft.h"

namespace volan::draft {

// A draft whose thread i is `draft`'s thread from[i] (from 0), or a new
// unthreaded thread where from[i] is -1, with every per-thread attribute
// (colour, spacing, thickness) carried along. A new thread takes the default
// warp colour of wif.h and the warp yarn's spacing and thickness; a number
// that names no thread counts as -1.
Draft select_threads(const Draft& draft, std::span<const int> from);
// The same for picks: a new pick presses no treadle (lifts no harness) and
// takes the default weft colour and the weft yarn's spacing and thickness.
Draft select_picks(const Draft& draft, std::span<const int> from);

}  // namespace volan::draft
