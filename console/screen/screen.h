// The screen model: the colour text memory and the cursor, knowing nothing of
// terminals. A cell is two bytes, the character (code page 437) and the
// attribute (background << 4 | foreground); the cell of row r, column c (from
// 0) of a screen `width` columns wide starts at byte 2 * (width * r + c).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace volan {

inline constexpr int screen_rows = 25;
inline constexpr int memory_size = 16384;
inline constexpr std::uint8_t blank = 32;
inline constexpr std::uint8_t full_block = 219;

struct Screen;

// Told just before the screen scrolls, while the top row is still there (the
// plain front end writes it out so no line is lost).
class ScrollListener {
 public:
  virtual void before_scroll(const Screen& screen) = 0;

 protected:
  ~ScrollListener() = default;
};

struct Screen {
  std::array<std::uint8_t, memory_size> memory{};
  int width = 80;        // 80 or 40 columns
  bool blinking = true;  // attribute bit 7 blinks instead of brightening the background
  int row = 0;           // cursor, from 0
  int column = 0;
  // Set when the last column of a row has just been written: the cursor
  // stays there until the next character, which goes to the next row. A line
  // that exactly fills a row therefore ends without an empty row after it.
  bool pending_wrap = false;
  bool cursor_shown = true;
  std::uint8_t attribute = 7;  // foreground 7 on background 0
  // How often the screen has scrolled up since start; the line editor and the
  // plain front end use it to follow text that moved.
  std::uint64_t scrolls = 0;
  std::uint64_t clears = 0;  // how often the screen has been cleared
  ScrollListener* listener = nullptr;

  Screen();

  static int offset(int width, int row, int column) { return 2 * (width * row + column); }
  std::uint8_t char_at(int r, int c) const { return memory[offset(width, r, c)]; }
  std::uint8_t attr_at(int r, int c) const { return memory[offset(width, r, c) + 1]; }

  void clear();
  void set_cursor(int r, int c);
  // Writes one character at the cursor in the current attribute and moves on.
  void put(std::uint8_t ch);
  void newline();
  void scroll();
  void set_width(int w);
  // Blanks one cell in the current colours, leaving the cursor where it is.
  void erase(int r, int c) {
    memory[offset(width, r, c)] = blank;
    memory[offset(width, r, c) + 1] = attribute;
  }
  // Moves the cursor back over the character before it (for Backspace).
  void back();

  // Row r as text, trailing blanks dropped.
  std::string row_text(int r) const;
};

}  // namespace volan
