#pragma once

#include "console/console.h"

namespace volan::twoshuttle {

// The viewer of saved designs: loads a screen-image file written by the
// designer back into the colour text memory, one design after the other.
void run_duoshow(Console& con);

}  // namespace volan::twoshuttle
