// TARKE: the fabric analysis. The weaver types a pattern of warp and weft
// marks from the bottom of the cloth upward; the program lists the harnesses
// and treadles it needs and the complete draft that weaves it.
#pragma once

#include "console/console.h"

namespace volan::fabric {

void run_tarke(Console& con);

}  // namespace volan::fabric
