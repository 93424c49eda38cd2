// The renderer's bytes played on a small model of a terminal: whatever the
// renderer leaves out to save bytes, the terminal must end up showing every
// cell of the screen in its character and colours, with the cursor in place.
#include <gtest/gtest.h>

#include <random>
#include <string_view>

#include "console/front/render.h"
#include "console/screen/cp437.h"

namespace volan {
namespace {

// A terminal reduced to what the renderer may send: CUP, CUF, ED 2, SGR 0, 5, 25,
// 38 and 48, DECTCEM, and UTF-8 characters written with autowrap. A colour
// is kept as the terminal got it: 0xRRGGBB in the 24-bit form, the palette
// index in the 256-colour form, -1 for the terminal's default.
class TerminalModel {
 public:
  struct Cell {
    char32_t ch = U' ';
    int fg = -1, bg = -1;
    bool blink = false;
  };
  struct Pen {
    int fg = -1, bg = -1;
    bool blink = false;
  };

  Cell cells[screen_rows][terminal_columns];
  int row = 0, col = 0;
  bool wrap_pending = false;
  bool cursor_shown = true;
  Pen pen;

  // Plays the bytes; returns what it could not make sense of, empty if all.
  std::string play(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      if (bytes[i] == '\x1b') {
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') return "lone ESC";
        std::size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        if (end >= bytes.size()) return "unfinished sequence";
        std::string fault = control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        if (!fault.empty()) return fault;
        i = end + 1;
      } else {
        std::u32string cps;
        Utf8Decoder decoder;
        while (cps.empty() && i < bytes.size())
          decoder.feed(static_cast<std::uint8_t>(bytes[i++]), cps);
        if (cps.size() != 1) return "broken UTF-8";
        put(cps[0]);
      }
    }
    return "";
  }

 private:
  void put(char32_t ch) {
    if (wrap_pending) {
      wrap_pending = false;
      col = 0;
      row = std::min(row + 1, screen_rows - 1);
    }
    cells[row][col] = {ch, pen.fg, pen.bg, pen.blink};
    if (col + 1 < terminal_columns)
      ++col;
    else
      wrap_pending = true;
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

  std::string control(std::string_view params, char final) {
    if (params == "?25" && (final == 'h' || final == 'l')) {
      cursor_shown = final == 'h';
      return "";
    }
    if (params.find_first_not_of("0123456789;") != std::string_view::npos)
      return "unknown parameters " + std::string(params);
    std::vector<int> n = numbers(params);
    switch (final) {
      case 'H':
        if (n.size() != 2 || n[0] < 1 || n[0] > screen_rows || n[1] < 1 || n[1] > terminal_columns)
          return "CUP out of the screen";
        row = n[0] - 1, col = n[1] - 1, wrap_pending = false;
        return "";
      case 'C':
        if (n.size() != 1) return "CUF with more than a count";
        col = std::min(col + std::max(n[0], 1), terminal_columns - 1), wrap_pending = false;
        return "";
      case 'J':
        if (n != std::vector<int>{2}) return "ED other than 2";
        for (auto& r : cells)
          for (Cell& c : r) c = {U' ', -1, pen.bg, false};
        return "";
      case 'm':
        return sgr(n);
    }
    return std::string("unknown final ") + final;
  }

  std::string sgr(const std::vector<int>& n) {
    for (std::size_t k = 0; k < n.size(); ++k) {
      if (n[k] == 0) {
        pen = {};
      } else if (n[k] == 5) {
        pen.blink = true;
      } else if (n[k] == 25) {
        pen.blink = false;
      } else if (n[k] == 38 || n[k] == 48) {
        int& layer = n[k] == 38 ? pen.fg : pen.bg;
        if (k + 2 < n.size() && n[k + 1] == 5) {
          layer = n[k + 2];
          k += 2;
        } else if (k + 4 < n.size() && n[k + 1] == 2) {
          layer = n[k + 2] << 16 | n[k + 3] << 8 | n[k + 4];
          k += 4;
        } else {
          return "bad colour";
        }
      } else {
        return "unknown SGR " + std::to_string(n[k]);
      }
    }
    return "";
  }
};

// The sixteen as the 256-colour palette has them nearest.
constexpr int indexed[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                             240, 63, 83, 87, 203, 207, 227, 231};

// Compares what the model shows with the screen; the first difference, or empty.
std::string difference(const TerminalModel& t, const Screen& s, bool truecolor) {
  CellGrid want = lay_out(s);
  for (int r = 0; r < screen_rows; ++r) {
    for (int c = 0; c < terminal_columns; ++c) {
      const LaidOutCell& w = want[r][c];
      const TerminalModel::Cell& got = t.cells[r][c];
      int fg = truecolor ? static_cast<int>(palette[w.style.fg]) : indexed[w.style.fg];
      int bg = truecolor ? static_cast<int>(palette[w.style.bg]) : indexed[w.style.bg];
      if (got.ch != cp437_to_unicode[w.ch] || got.fg != fg || got.bg != bg ||
          got.blink != w.style.blink)
        return "cell " + std::to_string(r) + "," + std::to_string(c);
    }
  }
  int col = s.width == 80 ? s.column : 2 * s.column;
  if (t.row != s.row || t.col != col || t.wrap_pending) return "cursor";
  if (t.cursor_shown != s.cursor_shown) return "cursor shown";
  return "";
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

TEST(RendererReplay, TheTerminalShowsEveryFrameAsTheScreenIs) {
  for (bool truecolor : {false, true}) {
    SCOPED_TRACE(truecolor ? "24-bit" : "256 colours");
    std::mt19937 random(11);
    Renderer renderer(truecolor);
    TerminalModel terminal;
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
      }
      scribble(s, random, 1 + random() % 40);
      ASSERT_EQ(terminal.play(renderer.frame(s)), "");
      ASSERT_EQ(difference(terminal, s, truecolor), "");
    }
  }
}

TEST(RendererReplay, AHandedOverScreenIsDrawnOnOverWhateverColoursTheTerminalHas) {
  std::mt19937 random(5);
  Screen s;
  scribble(s, random, 200);
  TerminalModel terminal;
  Renderer r(true);
  terminal.play(r.frame(s));
  terminal.pen = {0x123456, 0x654321, true};  // left by the program before
  r.assume_shown(s);
  for (int frame = 0; frame < 20; ++frame) {
    scribble(s, random, 10);
    ASSERT_EQ(terminal.play(r.frame(s)), "");
    ASSERT_EQ(difference(terminal, s, true), "");
  }
}

}  // namespace
}  // namespace volan
