// The dialogue both analysis programs share up to the last typed row and
// the draft derived from it, and the end of a run whose drawdown needs more
// than the loom has.
#pragma once

#include <string>
#include <string_view>

#include "analysis/derive.h"
#include "console/console.h"

namespace volan::analysis {

inline const std::string first_instruction =
    "ENTER DRAWDOWN, ONE ROW AT A TIME, STARTING WITH THE TOP ROW, ENTERING FROM LEFT TO RIGHT";
inline const std::string count_refused = "PLEASE TYPE A WHOLE NUMBER FROM 1 TO 40";
inline const std::string harness_limit_text = "MORE THAN 16 HARNESSES REQUIRED";
inline const std::string treadle_limit_text = "MORE THAN 18 TREADLES REQUIRED";

// Whether a typed count fits the drawdown grid: a whole number from 1 to
// `most`.
bool fits_grid(float count, int most);

// Asks for the row count, then the column count; a count that does not fit
// the grid is refused and asked for again.
void ask_counts(Console& con, Drawdown& drawdown);

// One typed row per drawdown row, top row first, each asked for by "? ",
// and the draft derived from them. A draft that needs more than the loom
// has shows the limit it passed and ends the program there, with the
// message left on the screen; so this returns only a draft that fits.
Draft enter_rows_and_derive(Console& con, Drawdown& drawdown);

}  // namespace volan::analysis
