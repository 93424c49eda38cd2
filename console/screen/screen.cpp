#include "console/screen/screen.h"

#include <algorithm>
#include <cstring>

namespace volan {

Screen::Screen() { clear(); }

// Clearing blanks the whole colour text memory in the current colours, so
// nothing of an earlier screen (or of the other width's layout) lingers in the
// part of the memory that is not shown.
void Screen::clear() {
  for (int i = 0; i < memory_size; i += 2) {
    memory[i] = blank;
    memory[i + 1] = attribute;
  }
  set_cursor(0, 0);
  ++clears;
}

void Screen::set_cursor(int r, int c) {
  row = std::clamp(r, 0, screen_rows - 1);
  column = std::clamp(c, 0, width - 1);
  pending_wrap = false;
}

void Screen::put(std::uint8_t ch) {
  if (pending_wrap) newline();
  int at = offset(width, row, column);
  memory[at] = ch;
  memory[at + 1] = attribute;
  if (column == width - 1) {
    pending_wrap = true;
  } else {
    ++column;
  }
}

void Screen::newline() {
  pending_wrap = false;
  column = 0;
  if (row == screen_rows - 1) {
    scroll();
  } else {
    ++row;
  }
}

// The rows move up one; the new bottom row is blank in the current colours.
void Screen::scroll() {
  if (listener) listener->before_scroll(*this);
  int row_bytes = 2 * width;
  std::memmove(memory.data(), memory.data() + row_bytes, row_bytes * (screen_rows - 1));
  for (int c = 0; c < width; ++c) erase(screen_rows - 1, c);
  ++scrolls;
}

void Screen::set_width(int w) {
  width = w;
  set_cursor(row, column);
}

void Screen::back() {
  if (pending_wrap) {
    pending_wrap = false;
  } else if (column > 0) {
    --column;
  } else if (row > 0) {
    --row;
    column = width - 1;
  }
}

std::string Screen::row_text(int r) const {
  std::string s;
  for (int c = 0; c < width; ++c) s.push_back(static_cast<char>(char_at(r, c)));
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

}  // namespace volan
