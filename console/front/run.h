// Starting a program of the suite for real: in the terminal when standard
// input and output are one, otherwise in plain mode. Takes over the screen,
// Caps Lock and terminal state handed on by the program that switched here,
// and carries out the switch or the end the program asks for.
#pragma once

#include <functional>

#include "console/console.h"

namespace volan {

int run_program(const std::function<void(Console&)>& program, const ConsolePolicy& policy, int argc,
                char** argv);

}  // namespace volan
