// What the editor's tests read off its screens: grid cells as letters and
// half blocks as the colour digits of their halves.
#pragma once

#include <string>

#include "console/screen/screen.h"

namespace volan::editor {

// Cells of a row (from 1), from column `first` (from 1), `count` of them:
// "X" a filled grid cell (219), "." an empty one (250), "?" anything else.
inline std::string squares(const Screen& s, int row, int first, int count) {
  std::string out;
  for (int c = first - 1; c < first - 1 + count; ++c) {
    std::uint8_t ch = s.char_at(row - 1, c);
    out += ch == 219 ? 'X' : ch == 250 ? '.' : '?';
  }
  return out;
}

// The upper (or lower) halves of half-block cells (223) as hex colour
// digits; "-" for a cell that is no upper half block.
inline std::string halves(const Screen& s, int row, int first, int count, bool lower) {
  std::string out;
  for (int c = first - 1; c < first - 1 + count; ++c) {
    std::uint8_t a = s.attr_at(row - 1, c);
    out += s.char_at(row - 1, c) != 223 ? '-' : "0123456789ABCDEF"[lower ? a >> 4 : a & 15];
  }
  return out;
}
inline std::string uppers(const Screen& s, int row, int first, int count) {
  return halves(s, row, first, count, false);
}
inline std::string lowers(const Screen& s, int row, int first, int count) {
  return halves(s, row, first, count, true);
}

}  // namespace volan::editor
