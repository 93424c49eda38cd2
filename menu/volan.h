#pragma once

#include "console/console.h"

namespace volan::menu {

// The weaving menu: one screen, one answer, then a switch or the end.
void run_volan(Console& con);

}  // namespace volan::menu
