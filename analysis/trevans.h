#pragma once

#include "console/console.h"

namespace volan::analysis {

// The drawdown analysis listed on the screen, with a rising-shed tie-up.
void run_trevans(Console& con);

}  // namespace volan::analysis
