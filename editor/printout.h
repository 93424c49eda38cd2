// The whole draft on the printer, as a weaver prints it: the title and the
// counts, then strips of at most 60 threads, each with its threading, tie-up,
// treadling (or liftplan) and drawdown as grids of X and blanks numbered at
// the edges. Plain text, no console.
#pragma once

#include <string>

#include "draft/draft.h"

namespace volan::editor {

inline constexpr int printout_page_lines = 60;
inline constexpr int printout_strip_threads = 60;

// The printer text: lines ended by "\n", no line longer than 80 characters;
// a strip that would not fit on what is left of a page starts a new one
// with a form feed ("\f") at the start of its first line.
std::string draft_printout(const draft::Draft& draft);

}  // namespace volan::editor
