// DALWICK: the drawdown program. The weaver opens a draft written by another
// weaving program as a WIF file, or types one (a threading: the harness each
// warp thread is drawn through; a tie-up: the harnesses each treadle raises;
// a treadling: the treadle of each pick), and edits it in the draft editor
// with the cloth woven on the screen as it changes; it can be printed, and
// saved as a WIF file.
#pragma once

#include "console/console.h"

namespace volan::drawdown {

void run_dalwick(Console& con);

}  // namespace volan::drawdown
