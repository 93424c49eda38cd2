// The draft on the printer as a weaver draws it: the threading above the
// drawdown with the tie-up at its right, the treadling (or liftplan) at the
// drawdown's right, the warp's colours as a row of letters above the
// threading and the weft's beside the treadling, a key of the letters under
// the title, thread and pick numbers every ten, in strips of at most 60
// threads. Lines are set 22/216 inch apart (the printer's ESC 3 22, reset
// with ESC 2 at the end), so that a crossing, a character at ten to the
// inch, is about square. Plain text, no console.
#pragma once

#include <optional>
#include <string>

#include "draft/draft.h"
#include "editor/model.h"

namespace volan::editor {

// Lines on a page at that spacing (ten inches hold 98).
inline constexpr int printout_page_lines = 96;
inline constexpr int printout_strip_threads = 60;
// The line spacing set first, in 1/216 inch.
inline constexpr int printout_line_spacing = 22;

// The printer text: lines ended by "\n", none longer than 80 characters (the
// escapes, which print nothing, aside); a strip that would not fit on what
// is left of a page starts a new one with a form feed ("\f") at the start of
// its first line. With `range`, only those threads (or picks) are printed.
std::string draft_printout(const draft::Draft& draft, std::optional<Range> range = {});

// The letter the printout gives the n-th colour (from 0) in order of use.
char colour_letter(int n);

}  // namespace volan::editor
