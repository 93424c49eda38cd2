// The renderer's bytes played on a small model of a terminal: whatever the
// renderer leaves out to save bytes, the terminal must end up showing every
// cell of the screen in its character and colours, with the cursor in place.
// The model refuses what not every terminal does alike: a relative move or
// a line feed while it waits to wrap past the last column, a line feed or a
// wrap that would scroll.
#include <gtest/gtest.h>

#include <random>
#include <string_view>

#include "console/front/render.h"
#include "console/front/sgr.h"
#include "console/screen/cp437.h"

namespace volan {
namespace {

// A colour as the terminal got it: one of the sixteen by its display
// number (from the SGR codes 30-37, 90-97, 40-47, 100-107), 0x100 + n for
// 256-colour n, 0x1000000 + 0xRRGGBB for 24-bit, -1 for the terminal's own.
constexpr int indexed_mark = 0x100, direct_mark = 0x1000000;

class TerminalModel {
 public:
  struct Cell {
    char32_t ch = U'?';
    int fg = -1, bg = -1;
    bool blink = false;
  };
  struct Pen {
    int fg = -1, bg = -1;
    bool blink = false;
  };

  TerminalModel(int columns = 80, int rows = 25)
      : columns(columns), rows(rows), cells(static_cast<std::size_t>(columns) * rows) {}
  Cell& at(int r, int c) { return cells[static_cast<std::size_t>(r) * columns + c]; }

  int columns, rows;
  std::vector<Cell> cells;
  int row = 0, col = 0;
  bool wrap_pending = false;
  bool cursor_shown = true;
  Pen pen;

  // Plays the bytes; returns what it could not make sense of, empty if all.
  std::string play(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      char b = bytes[i];
      if (b == '\x1b') {
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') return "lone ESC";
        std::size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        if (end >= bytes.size()) return "unfinished sequence";
        std::string fault = control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        if (!fault.empty()) return fault;
        i = end + 1;
      } else if (b == '\r') {
        col = 0, wrap_pending = false, ++i;
      } else if (b == '\n') {
        if (wrap_pending) return "line feed while waiting to wrap";
        if (row == rows - 1) return "line feed on the last row scrolls";
        ++row, ++i;
      } else if (b == '\b') {
        if (wrap_pending) return "backspace while waiting to wrap";
        col = std::max(col - 1, 0), ++i;
      } else {
        std::u32string cps;
        Utf8Decoder decoder;
        while (cps.empty() && i < bytes.size())
          decoder.feed(static_cast<std::uint8_t>(bytes[i++]), cps);
        if (cps.size() != 1 || cps[0] < 0x20) return "broken UTF-8 or a control character";
        if (std::string fault = put(cps[0]); !fault.empty()) return fault;
      }
    }
    return "";
  }

 private:
  std::string put(char32_t ch) {
    if (wrap_pending) {
      if (row == rows - 1) return "a wrap on the last row scrolls";
      wrap_pending = false;
      col = 0;
      ++row;
    }
    at(row, col) = {ch, pen.fg, pen.bg, pen.blink};
    if (col + 1 < columns)
      ++col;
    else
      wrap_pending = true;
    return "";
  }

  static std::vector<int> numbers(std::string_view params) {
    std::vector<int> out{0};
    for (char c : params) {
      if (c == ';')
        out.push_back(0);
      else
        out.back() = out.back() * 10 + (c - '0');
    }
    return out;
  }

  static int colour_of_code(int code) {
    static constexpr int display[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // SGR order to display order
    int base = code % 10;
    return display[base] + (code >= 90 ? 8 : 0);
  }

  std::string control(std::string_view params, char final) {
    if (params == "?25" && (final == 'h' || final == 'l')) {
      cursor_shown = final == 'h';
      return "";
    }
    if (params.find_first_not_of("0123456789;") != std::string_view::npos)
      return "unknown parameters " + std::string(params);
    std::vector<int> n = numbers(params);
    int count = std::max(n[0], 1);  // a count left out, or 0, is 1
    if (final == 'm') return sgr(n);
    if (final == 'J') {
      if (n != std::vector<int>{2}) return "ED other than 2";
      for (Cell& c : cells) c = {U' ', -1, pen.bg, false};
      return "";
    }
    if (n.size() > (final == 'H' ? 2u : 1u)) return std::string("too many parameters for ") + final;
    switch (final) {
      case 'H': {
        int r = count, c = n.size() > 1 ? std::max(n[1], 1) : 1;
        if (r > rows || c > columns) return "CUP out of the screen";
        row = r - 1, col = c - 1, wrap_pending = false;
        return "";
      }
      case 'G':
        if (count > columns) return "CHA out of the screen";
        col = count - 1, wrap_pending = false;
        return "";
      case 'A':
      case 'B':
      case 'C':
      case 'D':
        if (wrap_pending) return "a relative move while waiting to wrap";
        if (final == 'A') row = std::max(row - count, 0);
        if (final == 'B') row = std::min(row + count, rows - 1);
        if (final == 'C') col = std::min(col + count, columns - 1);
        if (final == 'D') col = std::max(col - count, 0);
        return "";
    }
    return std::string("unknown final ") + final;
  }

  std::string sgr(const std::vector<int>& n) {
    for (std::size_t k = 0; k < n.size(); ++k) {
      int p = n[k];
      if (p == 0) {
        pen = {};
      } else if (p == 5) {
        pen.blink = true;
      } else if (p == 25) {
        pen.blink = false;
      } else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97)) {
        pen.fg = colour_of_code(p);
      } else if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107)) {
        pen.bg = colour_of_code(p);
      } else if (p == 38 || p == 48) {
        int& layer = p == 38 ? pen.fg : pen.bg;
        if (k + 2 < n.size() && n[k + 1] == 5) {
          if (n[k + 2] < 16) return "a 256-colour index of the sixteen";
          layer = indexed_mark + n[k + 2];
          k += 2;
        } else if (k + 4 < n.size() && n[k + 1] == 2) {
          layer = direct_mark + (n[k + 2] << 16 | n[k + 3] << 8 | n[k + 4]);
          k += 4;
        } else {
          return "bad colour";
        }
      } else {
        return "unknown SGR " + std::to_string(p);
      }
    }
    return "";
  }
};

bool blank_char(std::uint8_t ch) { return ch == blank || ch == 0 || ch == 255; }

// The first cell that differs from what it should show, or empty.
std::string compare(TerminalModel& t, int r, int c, std::uint8_t ch, int fg, int bg, bool blink) {
  const TerminalModel::Cell& got = t.at(r, c);
  bool same = got.ch == cp437_to_unicode[ch] && got.bg == bg &&
              (blank_char(ch) || (got.fg == fg && got.blink == blink));
  return same ? "" : "cell " + std::to_string(r) + "," + std::to_string(c);
}

std::string cursor_difference(const TerminalModel& t, int row, int col, bool shown) {
  if (t.row != row || t.col != col || t.wrap_pending) return "cursor";
  if (t.cursor_shown != shown) return "cursor shown";
  return "";
}

std::string difference(TerminalModel& t, const Screen& s) {
  CellGrid want = lay_out(s);
  for (int r = 0; r < screen_rows; ++r)
    for (int c = 0; c < terminal_columns; ++c) {
      const LaidOutCell& w = want[r][c];
      std::string d = compare(t, r, c, w.ch, w.style.fg, w.style.bg, w.style.blink);
      if (!d.empty()) return d;
    }
  return cursor_difference(t, s.row, s.width == 80 ? s.column : 2 * s.column, s.cursor_shown);
}

int expected_colour(Rgb rgb, ColourDepth depth) {
  if (depth == ColourDepth::direct) return direct_mark + (rgb.r << 16 | rgb.g << 8 | rgb.b);
  if (depth == ColourDepth::sixteen) return nearest_palette(rgb);
  int own = palette_index(rgb);
  return own >= 0 ? own : indexed_mark + nearest_256(rgb);
}

std::string difference(TerminalModel& t, const CellScreen& s, ColourDepth depth) {
  for (int r = 0; r < s.rows(); ++r)
    for (int c = 0; c < s.columns(); ++c) {
      const Cell& w = s.at(r, c);
      std::string d =
          compare(t, r, c, w.ch, expected_colour(w.fg, depth), expected_colour(w.bg, depth), false);
      if (!d.empty()) return d;
    }
  return cursor_difference(t, s.row(), s.column(), s.cursor_shown);
}

// Attributes that differ from one another in one part or several: the
// foreground only, the background only, blinking only, all of them.
constexpr std::uint8_t attributes[] = {0x07, 0x0E, 0x17, 0x1E, 0x87, 0x8E, 0x70, 0xF0, 0x4F};

void scribble(Screen& s, std::mt19937& random, int cells) {
  for (int k = 0; k < cells; ++k) {
    int r = random() % screen_rows, c = random() % s.width;
    // Runs along a row as well as lone cells, so moves and run ends both occur.
    int run = 1 + random() % 6;
    std::uint8_t ch = random() % 3 == 0 ? full_block : static_cast<std::uint8_t>(random() % 256);
    std::uint8_t attr = attributes[random() % std::size(attributes)];
    for (int i = 0; i < run && c + i < s.width; ++i) {
      s.memory[Screen::offset(s.width, r, c + i)] = ch;
      s.memory[Screen::offset(s.width, r, c + i) + 1] = attr;
    }
  }
  s.set_cursor(random() % screen_rows, random() % s.width);
  s.cursor_shown = random() % 4 != 0;
}

// A few colours, some of them the sixteen's own, some near each other.
constexpr Rgb rgbs[] = {{0, 0, 0},       {170, 170, 170}, {0, 0, 128},  {0, 0, 170},
                        {128, 128, 0},   {240, 230, 200}, {85, 85, 85}, {86, 85, 85},
                        {255, 255, 255}, {12, 200, 90}};

void scribble(CellScreen& s, std::mt19937& random, int cells) {
  for (int k = 0; k < cells; ++k) {
    int r = random() % s.rows(), c = random() % s.columns();
    int run = 1 + random() % 8;
    std::uint8_t ch = random() % 3 == 0   ? full_block
                      : random() % 3 == 0 ? blank
                                          : static_cast<std::uint8_t>(random() % 256);
    Rgb fg = rgbs[random() % std::size(rgbs)], bg = rgbs[random() % std::size(rgbs)];
    for (int i = 0; i < run && c + i < s.columns(); ++i) s.at(r, c + i) = {ch, fg, bg};
  }
  s.set_cursor(random() % s.rows(), random() % s.columns());
  s.cursor_shown = random() % 4 != 0;
}

TEST(RendererReplay, TheTerminalShowsEveryFrameAsTheScreenIs) {
  for (ColourDepth depth : {ColourDepth::indexed, ColourDepth::direct, ColourDepth::sixteen}) {
    SCOPED_TRACE(static_cast<int>(depth));
    std::mt19937 random(11);
    Renderer renderer(depth);
    TerminalModel terminal;
    renderer.set_terminal_size(80, 25);
    Screen s;
    for (int frame = 0; frame < 400; ++frame) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      switch (random() % 20) {
        case 0:
          s.set_width(s.width == 80 ? 40 : 80);
          break;
        case 1:
          s.blinking = !s.blinking;
          break;
        case 2:
          renderer.invalidate();  // a resize: the terminal shows something else
          terminal.pen = {3, 4, true};
          break;
        case 3:  // a wider terminal, or one whose size is not known
          terminal = TerminalModel(random() % 2 ? 100 : 80, 30);
          renderer.set_terminal_size(random() % 2 ? terminal.columns : 0, terminal.rows);
          renderer.invalidate();
          break;
      }
      scribble(s, random, 1 + random() % 40);
      ASSERT_EQ(terminal.play(renderer.frame(s)), "");
      ASSERT_EQ(difference(terminal, s), "");
    }
  }
}

TEST(RendererReplay, CellScreensOfEverySizeAndTheTextScreenBetweenThem) {
  for (ColourDepth depth : {ColourDepth::indexed, ColourDepth::direct, ColourDepth::sixteen}) {
    SCOPED_TRACE(static_cast<int>(depth));
    std::mt19937 random(23);
    Renderer renderer(depth);
    TerminalModel terminal(120, 40);
    renderer.set_terminal_size(120, 40);
    CellScreen cells({120, 40});
    Screen text;
    for (int frame = 0; frame < 300; ++frame) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      int what = random() % 12;
      if (what == 0) {
        // A resize: the terminal at a new size, as wide as the screen or wider.
        CellSize size{80 + static_cast<int>(random() % 60), 25 + static_cast<int>(random() % 20)};
        int extra = random() % 2 ? 0 : 7;
        terminal = TerminalModel(size.columns + extra, size.rows);
        renderer.set_terminal_size(random() % 3 ? terminal.columns : 0, terminal.rows);
        renderer.invalidate();
        cells.resize(size);
      }
      if (what == 1 && cells.columns() <= terminal.columns) {
        scribble(text, random, 1 + random() % 30);
        ASSERT_EQ(terminal.play(renderer.frame(text)), "");
        ASSERT_EQ(difference(terminal, text), "");
        continue;
      }
      scribble(cells, random, 1 + random() % 60);
      ASSERT_EQ(terminal.play(renderer.frame(cells)), "");
      ASSERT_EQ(difference(terminal, cells, depth), "");
    }
  }
}

TEST(RendererReplay, AHandedOverScreenIsDrawnOnOverWhateverColoursTheTerminalHas) {
  std::mt19937 random(5);
  Screen s;
  scribble(s, random, 200);
  TerminalModel terminal;
  Renderer r(ColourDepth::direct);
  terminal.play(r.frame(s));
  terminal.pen = {0x123456, 0x654321, true};  // left by the program before
  r.assume_shown(s);
  for (int frame = 0; frame < 20; ++frame) {
    scribble(s, random, 10);
    ASSERT_EQ(terminal.play(r.frame(s)), "");
    ASSERT_EQ(difference(terminal, s), "");
  }
  CellScreen cells;
  scribble(cells, random, 300);
  Renderer c(ColourDepth::indexed);
  terminal.play(c.frame(cells));
  terminal.pen = {0x123456, 0x654321, true};
  c.assume_shown(cells);
  for (int frame = 0; frame < 20; ++frame) {
    scribble(cells, random, 10);
    ASSERT_EQ(terminal.play(c.frame(cells)), "");
    ASSERT_EQ(difference(terminal, cells, ColourDepth::indexed), "");
  }
}

}  // namespace
}  // namespace volan
