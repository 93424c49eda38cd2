// DDLESSON: a short lesson that draws a drawdown from a threading, a tie-up
// and a treadling the weaver types, walking through the pattern 'ROSEPATH'.
#pragma once

#include "console/console.h"

namespace volan::lesson {

void run_ddlesson(Console& con);

}  // namespace volan::lesson
