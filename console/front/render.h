// Turning the screen model into terminal output: keeps the last frame sent
// and emits only the cells that changed, moving the cursor and changing the
// colours only where needed. A pure function of the screens it is given.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/frontend.h"
#include "console/screen/cells.h"
#include "console/screen/layout.h"

namespace volan {

inline constexpr int terminal_columns = layout_columns;  // the screen's columns on the terminal

// The nearest colour of the 256-colour palette (from its cube and greys).
constexpr int nearest_256(std::uint32_t rgb) {
  int r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
  constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
  auto dist = [&](int r2, int g2, int b2) {
    return (r - r2) * (r - r2) + (g - g2) * (g - g2) + (b - b2) * (b - b2);
  };
  int best = 16, best_d = 1 << 30;
  for (int i = 0; i < 216; ++i) {
    int d = dist(levels[i / 36], levels[i / 6 % 6], levels[i % 6]);
    if (d < best_d) best = 16 + i, best_d = d;
  }
  for (int i = 0; i < 24; ++i) {
    int v = 8 + 10 * i;
    int d = dist(v, v, v);
    if (d < best_d) best = 232 + i, best_d = d;
  }
  return best;
}

class Renderer {
 public:
  explicit Renderer(bool truecolor) : truecolor_(truecolor) {}
  // The bytes that bring the terminal from the last frame to this screen.
  std::string frame(const Screen& screen);
  // The same for cells laid out already, the cursor at `row`, `column` (of
  // the 80 columns).
  std::string frame(const CellGrid& now, int row, int column, bool cursor_shown);
  // The terminal shows something else (start, resize, back from a stop,
  // where the cursor was shown): redraw everything, the cursor's state too.
  void invalidate() {
    valid_ = false;
    cursor_shown_ = -1;
  }
  // The terminal already shows this screen (handed over by the program
  // before): the next frame sends only what differs from it.
  void assume_shown(const Screen& screen);

 private:
  void sgr(std::string& out, const CellStyle& s);
  void move_to(std::string& out, const CellRow& cells, int row, int column);

  bool truecolor_;
  bool valid_ = false;
  CellGrid last_{};
  CellStyle style_{};
  bool style_known_ = false;
  int cur_row_ = -1, cur_col_ = -1;  // where the terminal's cursor is, -1 unknown
  int cursor_shown_ = -1;            // -1 unknown
};

// The same for the cell screen, in the colours the terminal shows.
class CellRenderer {
 public:
  explicit CellRenderer(ColourDepth depth) : depth_(depth) {}
  std::string frame(const CellScreen& cells);
  void invalidate() {
    valid_ = false;
    cursor_shown_ = -1;
  }
  void assume_shown(const CellScreen& cells);
  ColourDepth depth() const { return depth_; }

 private:
  ColourDepth depth_;
  bool valid_ = false;
  CellScreen last_;
  Rgb fg_, bg_;
  bool style_known_ = false;
  int cur_row_ = -1, cur_col_ = -1;
  int cursor_shown_ = -1;
};

}  // namespace volan
