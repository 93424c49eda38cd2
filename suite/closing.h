// The closing choice most programs end a run with: repeat the program, or go
// back to the menu.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"

namespace volan::suite {

inline const std::string closing_text =
    "ENTER NUMERAL 1 TO REPEAT THIS PROGRAM; ENTER ANY OTHER NUMERAL TO RETURN TO";

struct ClosingVariant {
  int lines_before = 3;                          // empty screen lines first
  std::vector<std::string> texts{closing_text};  // the lines before "MENU"
  bool clear = true;                             // clear the screen after the answer
  bool printer_lines = false;                    // two empty printer lines, whatever the answer
};

// Asks the closing question. Returns when the weaver typed 1 (the program
// repeats from its restart point); any other number switches to the menu.
void closing_choice(Console& con, const ClosingVariant& variant);

}  // namespace volan::suite
