/*
 * Turns the screen's character and attribute bytes into styled cells, row by row, always filling
 * 80 columns.
 */
#include "console/screen/layout.h"

namespace volan {

CellRow lay_out_row(const Screen& screen, int r) {
  CellRow row{};
  for (int c = 0; c < screen.width; ++c) {
    std::uint8_t a = screen.attr_at(r, c);
    CellStyle s;
    s.fg = a & 15;
    // Attribute 0x9E has foreground 14; with blinking on it blinks on background 1, with it off
    // the background is 9.
    if (screen.blinking) {
      s.bg = a >> 4 & 7;
      s.blink = a & 0x80;
    } else {
      s.bg = a >> 4;
    }
    std::uint8_t ch = screen.char_at(r, c);
    if (screen.width == 80) {
      row[c] = {ch, s};
    } else {
      row[2 * c] = {ch, s};
      row[2 * c + 1] = {ch == full_block ? full_block : blank, s};
    }
  }
  return row;
}

CellGrid lay_out(const Screen& screen) {
  CellGrid g{};
  for (int r = 0; r < screen_rows; ++r) g[r] = lay_out_row(screen, r);
  return g;
}

}  // namespace volan
