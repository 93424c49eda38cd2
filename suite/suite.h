// What the programs of the suite share beyond the console: the menu every
// program goes back to, the display mode the menu runs in, and the words the
// console uses for the suite (ConsolePolicy).
#pragma once

#include <cstdint>

#include "console/console.h"

namespace volan::suite {

// The weaving menu, where every program returns and where a switch to a
// program that is not installed ends up.
inline constexpr const char* menu_program = "VOLAN";

// The mode-control value of the menu's screen (80 columns, blinking), which
// a program that changed the mode sets again before it goes back.
inline constexpr std::uint8_t standard_display_mode = 0x29;

// The console's policy in every program of the suite.
const ConsolePolicy& console_policy();

}  // namespace volan::suite
