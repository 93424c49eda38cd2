// The materials estimate dialogue: YARNCALC shows every result on the screen
// and prints the whole worksheet; WEAVE runs the same dialogue on the screen
// only.
#pragma once

#include "console/console.h"

namespace volan::estimate {

enum class EstimateDevices { screen_and_printer, screen_only };

void run_estimate(Console& con, EstimateDevices devices);

void run_yarncalc(Console& con);
void run_weave(Console& con);

}  // namespace volan::estimate
