// The `main` of every program of the suite: runs the program for real with
// the suite's console policy.
#pragma once

#include "console/console.h"

namespace volan::suite {

int run(void (*program)(Console&), int argc, char** argv);

}  // namespace volan::suite
