#include "console/front/render.h"

#include <charconv>

#include "console/front/sgr.h"
#include "console/screen/cp437.h"

namespace volan {

namespace {

// What a terminal is sent for each of the sixteen colours, worked out once:
// the SGR parameters that set it as foreground and as background.
struct ColourCodes {
  std::array<std::string, 16> fg, bg;
};

// Each colour's nearest in the 256, worked out by the compiler.
constexpr auto nearest_of_palette = [] {
  std::array<int, 16> nearest{};
  for (int i = 0; i < 16; ++i) nearest[i] = nearest_256(palette[i]);
  return nearest;
}();

ColourCodes make_colour_codes(bool truecolor) {
  ColourCodes codes;
  for (int i = 0; i < 16; ++i) {
    std::uint32_t rgb = palette[i];
    std::string colour = truecolor ? "2;" + std::to_string(rgb >> 16 & 0xFF) + ";" +
                                         std::to_string(rgb >> 8 & 0xFF) + ";" +
                                         std::to_string(rgb & 0xFF)
                                   : "5;" + std::to_string(nearest_of_palette[i]);
    codes.fg[i] = "38;" + colour;
    codes.bg[i] = "48;" + colour;
  }
  return codes;
}

// Never destroyed, so a frame drawn while the program ends still finds them;
// only the kind the terminal takes is worked out, at the first frame.
const ColourCodes& colour_codes(bool truecolor) {
  if (truecolor) {
    static const auto* direct = new ColourCodes(make_colour_codes(true));
    return *direct;
  }
  static const auto* indexed = new ColourCodes(make_colour_codes(false));
  return *indexed;
}

void append_number(std::string& out, int n) {
  char digits[12];
  auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

// CUP: cursor position
void move_cursor(std::string& out, int row, int col) {
  out += "\x1b[";
  append_number(out, row + 1);
  out += ';';
  append_number(out, col + 1);
  out += 'H';
}

}  // namespace

void Renderer::sgr(std::string& out, const CellStyle& s) {
  if (style_known_ && s == style_) return;
  const ColourCodes& codes = colour_codes(truecolor_);
  // SGR: only what differs from the style the terminal has. Blinking is
  // turned off by a reset, as every terminal knows that one.
  bool reset = !style_known_ || (style_.blink && !s.blink);
  out += "\x1b[";
  bool first = true;
  auto add = [&](const std::string& code) {
    if (!first) out += ';';
    out += code;
    first = false;
  };
  if (reset) add("0");
  if (s.blink && (reset || !style_.blink)) add("5");
  if (reset || s.fg != style_.fg) add(codes.fg[s.fg]);
  if (reset || s.bg != style_.bg) add(codes.bg[s.bg]);
  out += 'm';
  style_ = s;
  style_known_ = true;
}

// Brings the cursor from where it is to `row`, `column` of the cells being
// drawn, by the fewest bytes: forward along the same row by CUF, or by
// writing again the unchanged cells in between when they are shorter and
// already in the terminal's colours; anywhere else by CUP.
void Renderer::move_to(std::string& out, const CellRow& cells, int row, int col) {
  if (row == cur_row_ && cur_col_ >= 0 && col > cur_col_) {
    const std::array<std::string, 256>& utf8 = cp437_utf8_table();
    int n = col - cur_col_;
    std::size_t forward = n == 1 ? 3 : n < 10 ? 4 : 5;
    std::size_t again = 0;
    bool same_style = style_known_;
    for (int c = cur_col_; c < col && same_style && again <= forward; ++c) {
      same_style = cells[c].style == style_;
      again += utf8[cells[c].ch].size();
    }
    if (same_style && again <= forward) {
      for (int c = cur_col_; c < col; ++c) out += utf8[cells[c].ch];
    } else {
      // CUF: cursor forward
      out += "\x1b[";
      if (n > 1) append_number(out, n);
      out += 'C';
    }
    return;
  }
  move_cursor(out, row, col);
}

void Renderer::assume_shown(const Screen& screen) {
  last_ = lay_out(screen);
  valid_ = true;
  style_known_ = false;
  cur_row_ = cur_col_ = -1;
  cursor_shown_ = -1;
}

std::string Renderer::frame(const Screen& screen) {
  return frame(lay_out(screen), screen.row, screen.width == 80 ? screen.column : 2 * screen.column,
               screen.cursor_shown);
}

std::string Renderer::frame(const CellGrid& now, int row, int col, bool cursor_shown) {
  const std::array<std::string, 256>& utf8 = cp437_utf8_table();
  std::string out;
  if (!valid_) {
    out += "\x1b[0m\x1b[2J";  // SGR reset, ED: erase the whole terminal
    style_known_ = false;
    cur_row_ = cur_col_ = -1;
  }
  for (int r = 0; r < screen_rows; ++r) {
    for (int c = 0; c < terminal_columns; ++c) {
      const LaidOutCell& cell = now[r][c];
      if (valid_ && cell == last_[r][c]) continue;
      if (r != cur_row_ || c != cur_col_) move_to(out, now[r], r, c);
      sgr(out, cell.style);
      out += utf8[cell.ch];
      cur_row_ = r;
      cur_col_ = c + 1 < terminal_columns ? c + 1 : -1;  // past the last column: unknown
    }
  }
  last_ = now;
  valid_ = true;
  if (row != cur_row_ || col != cur_col_) {
    move_cursor(out, row, col);
    cur_row_ = row;
    cur_col_ = col;
  }
  int shown = cursor_shown ? 1 : 0;
  if (shown != cursor_shown_) {
    out += shown ? "\x1b[?25h" : "\x1b[?25l";  // DECTCEM: show or hide the cursor
    cursor_shown_ = shown;
  }
  return out;
}

void CellRenderer::assume_shown(const CellScreen& cells) {
  last_ = cells;
  last_.listener = nullptr;
  valid_ = true;
  style_known_ = false;
  cur_row_ = cur_col_ = -1;
  cursor_shown_ = -1;
}

std::string CellRenderer::frame(const CellScreen& now) {
  const std::array<std::string, 256>& utf8 = cp437_utf8_table();
  std::string out;
  if (valid_ && now.size() != last_.size()) valid_ = false;
  if (!valid_) {
    out += "\x1b[0m\x1b[2J";  // SGR reset, ED: erase the whole terminal
    style_known_ = false;
    cur_row_ = cur_col_ = -1;
  }
  for (int r = 0; r < now.rows(); ++r) {
    const Cell* row = now.row_cells(r);
    const Cell* before = valid_ ? last_.row_cells(r) : nullptr;
    for (int c = 0; c < now.columns(); ++c) {
      const Cell& cell = row[c];
      if (before && cell == before[c]) continue;
      if (r != cur_row_ || c != cur_col_) move_cursor(out, r, c);
      if (!style_known_ || cell.fg != fg_ || cell.bg != bg_) {
        out += style_known_ ? "\x1b[" : "\x1b[0;";
        bool fg = !style_known_ || cell.fg != fg_;
        if (fg) append_sgr_colour(out, cell.fg, false, depth_);
        if (!style_known_ || cell.bg != bg_) {
          if (fg) out += ';';
          append_sgr_colour(out, cell.bg, true, depth_);
        }
        out += 'm';
        fg_ = cell.fg;
        bg_ = cell.bg;
        style_known_ = true;
      }
      out += utf8[cell.ch];
      cur_row_ = r;
      cur_col_ = c + 1 < now.columns() ? c + 1 : -1;  // past the last column: unknown
    }
  }
  last_ = now;
  last_.listener = nullptr;
  valid_ = true;
  if (now.row() != cur_row_ || now.column() != cur_col_) {
    move_cursor(out, now.row(), now.column());
    cur_row_ = now.row();
    cur_col_ = now.column();
  }
  int shown = now.cursor_shown ? 1 : 0;
  if (shown != cursor_shown_) {
    out += shown ? "\x1b[?25h" : "\x1b[?25l";  // DECTCEM: show or hide the cursor
    cursor_shown_ = shown;
  }
  return out;
}

}  // namespace volan
