// How the screen looks, whatever draws it: the colour display's sixteen
// colours, and the cells of an 80-column picture of the screen. In 40-column
// mode each cell takes two columns: a full block becomes two full blocks, any
// other character is followed by a blank in the same colours, so designs keep
// their proportions.
#pragma once

#include <array>
#include <cstdint>

#include "console/screen/screen.h"

namespace volan {

// The sixteen colours of the colour display, as 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 16> palette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

inline constexpr int layout_columns = 80;

struct CellStyle {
  std::uint8_t fg = 7, bg = 0;  // palette indexes
  bool blink = false;
  bool operator==(const CellStyle&) const = default;
};

struct LaidOutCell {
  std::uint8_t ch = blank;  // code page 437
  CellStyle style;
  bool operator==(const LaidOutCell&) const = default;
};

using CellRow = std::array<LaidOutCell, layout_columns>;
using CellGrid = std::array<CellRow, screen_rows>;

// The screen's 25 rows of 80 cells. With blinking on, attribute bit 7 blinks
// and the background has eight colours; with it off, all sixteen.
CellGrid lay_out(const Screen& screen);
// One row of it.
CellRow lay_out_row(const Screen& screen, int row);

}  // namespace volan
