#pragma once

#include "console/console.h"

namespace volan::twoshuttle {

// The two-shuttle pattern designer: a threading repeat, two colours, then the
// design row by row in colour, with row changes, saving the screen as a file,
// the threading and treadling listing, and another pattern or the menu.
void run_duoweft(Console& con);

}  // namespace volan::twoshuttle
