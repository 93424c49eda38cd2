// The drawdown on the printer: the whole cloth, one line per pick.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "draft/draft.h"

namespace volan::drawdown {

// Text from outside (a file's title or name) as it may go to the screen or
// the printer: control characters, which would command the printer, become
// "?".
std::string printable(std::string_view text);

// "400 THREADS, 300 PICKS, 8 HARNESSES, 10 TREADLES"
std::string counts_line(const draft::Draft& draft);

// Picks first to first + count - 1 (from 0, clipped to the draft): "X" where
// the warp is on top, a blank where the weft is, no blanks at the end.
std::vector<std::string> drawdown_lines(const draft::Draft& draft, int first, int count);

}  // namespace volan::drawdown
