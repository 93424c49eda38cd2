// DALWICK: the drawdown program. The weaver opens a draft written by another
// weaving program as a WIF file, or types one (a threading: the harness each
// warp thread is drawn through; a tie-up: the harnesses each treadle raises;
// a treadling: the treadle of each pick), and looks over the cloth it weaves
// a screenful at a time; it can be printed, and saved as a WIF file.
#pragma once

#include "console/console.h"

namespace volan {

void run_dalwick(Console& con);

}  // namespace volan
