// DALWICK: the drawdown program. The weaver opens a draft written by another
// weaving program as a WIF file, or types one (a threading: the harness each
// warp thread is drawn through; a tie-up: the harnesses each treadle raises;
// a treadling: the treadle of each pick), and looks over the cloth it weaves
// a screenful at a time; it can be printed, and saved as a WIF file.
#pragma once

#include "console/console.h"
#include "drawdown/cloth.h"

namespace volan::drawdown {

void run_dalwick(Console& con);

// Rows 1 to 20 show the window at `at` and row 21 says what it shows; a cell
// that already shows what it should is not written again.
void paint_window(Console& con, const draft::Draft& d, const ThreadColours& colours, Position at);

}  // namespace volan::drawdown
