// Reading a design back off the screen in the tests.
#pragma once

#include <string>

#include "console/screen/screen.h"

namespace volan::twoshuttle {

// Design row r (from 1) of a 40-column screen as 40 marks: '#' for a full
// block in the pattern colour, '.' for one in the background colour, '?' for
// any other cell.
inline std::string design_row(const Screen& s, int r, int background, int pattern) {
  std::string row;
  for (int c = 0; c < 40; ++c) {
    int at = Screen::offset(40, r - 1, c);
    std::uint8_t ch = s.memory[at], attr = s.memory[at + 1];
    if (ch == full_block && attr == (background << 4 | pattern))
      row += '#';
    else if (ch == full_block && attr == (background << 4 | background))
      row += '.';
    else
      row += '?';
  }
  return row;
}

}  // namespace volan::twoshuttle
