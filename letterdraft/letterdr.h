// LETTERDR: a name typed in capitals becomes a four-harness threading, its
// lift sequence and its drawdown, on the screen and the printer.
#pragma once

#include "console/console.h"

namespace volan::letterdraft {

void run_letterdr(Console& con);

}  // namespace volan::letterdraft
