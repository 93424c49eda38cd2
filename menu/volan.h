#pragma once

#include "console/console.h"

namespace volan {

// The weaving menu: one screen, one answer, then a switch or the end.
void run_volan(Console& con);

}  // namespace volan
