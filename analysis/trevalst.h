#pragma once

#include "console/console.h"

namespace volan::analysis {

// The drawdown analysis listed on the printer.
void run_trevalst(Console& con);

}  // namespace volan::analysis
