// BLENDER: the draft blender. The weaver names two drafts; the program
// blends them into one cloth that passes from the first into the second in
// steps, across the warp or down the weft, analyses the blend into the
// draft a loom weaves it from, and opens that draft in the draft editor.
#pragma once

#include "console/console.h"

namespace volan::blender {

void run_blender(Console& con);

}  // namespace volan::blender
