#include "console/front/render.h"

#include <gtest/gtest.h>

namespace volan {
namespace {

TEST(Renderer, UnchangedFrameWritesNothing) {
  Renderer r(true);
  Screen s;
  EXPECT_FALSE(r.frame(s).empty());
  EXPECT_EQ(r.frame(s), "");
}

TEST(Renderer, ChangedRunsOnly) {
  Renderer r(true);
  Screen s;
  r.frame(s);
  s.memory[Screen::offset(80, 5, 10)] = 'A';
  s.memory[Screen::offset(80, 5, 11)] = 'B';
  s.set_cursor(5, 12);
  // One move to the run, its two characters, and the cursor is already after them.
  EXPECT_EQ(r.frame(s), "\x1b[6;11HAB");
  // A colour change only where it differs, and then only what differs.
  s.memory[Screen::offset(80, 7, 0) + 1] = 0x1E;
  s.memory[Screen::offset(80, 7, 1) + 1] = 0x1E;
  s.memory[Screen::offset(80, 7, 2) + 1] = 0x1A;
  EXPECT_EQ(r.frame(s),
            "\x1b[8;1H\x1b[38;2;255;255;85;48;2;0;0;170m  \x1b[38;2;85;255;85m \x1b[6;13H");
}

TEST(Renderer, ShortMovesAlongARow) {
  Renderer r(true);
  Screen s;
  s.memory[Screen::offset(80, 0, 31) + 1] = 0x17;
  r.frame(s);
  for (auto [col, ch] : {std::pair{10, 'A'}, {12, 'B'}, {20, 'C'}, {22, 'D'}, {30, 'E'}, {32, 'F'}})
    s.memory[Screen::offset(80, 0, col)] = ch;
  // A blank between in the same colours is written again, a longer gap is
  // crossed by CUF, and so is a cell in other colours.
  EXPECT_EQ(r.frame(s), "\x1b[10CA B\x1b[7CC D\x1b[7CE\x1b[CF\x1b[1;1H");
}

TEST(Renderer, FullFrameIsOneStyleRunPerColourChange) {
  Renderer r(false);
  Screen s;
  std::string first = r.frame(s);
  // Erase, one colour setting, 2000 blanks (25 rows reached by 24 moves and
  // the first), then the cursor home and shown.
  EXPECT_EQ(first.find("\x1b[2J"), 4u);
  size_t sgr = 0;
  for (size_t i = first.find("\x1b[0;"); i != std::string::npos; i = first.find("\x1b[0;", i + 1))
    ++sgr;
  EXPECT_EQ(sgr, 1u);
  EXPECT_LT(first.size(), 2000u + 25 * 8 + 40);
}

TEST(Renderer, FortyColumnsTakeTwoTerminalColumns) {
  Renderer r(true);
  Screen s;
  s.width = 40;
  s.blinking = false;
  s.clear();
  r.frame(s);
  s.memory[0] = full_block;
  s.memory[1] = 0xCE;  // bright background 12 with blinking off
  s.memory[2] = 'Q';
  s.set_cursor(0, 2);
  std::string out = r.frame(s);
  // The cursor stood at home already; the blank after Q is unchanged.
  EXPECT_EQ(out,
            "\x1b[38;2;255;255;85;48;2;255;85;85m\xe2\x96\x88\xe2\x96\x88"
            "\x1b[38;2;170;170;170;48;2;0;0;0mQ\x1b[1;5H");
}

TEST(Renderer, BlinkingAttributeBlinksAndAResetEndsIt) {
  Renderer r(true);
  Screen s;
  r.frame(s);
  s.memory[1] = 0x87;
  EXPECT_EQ(r.frame(s), "\x1b[5m \x1b[1;1H");
  s.memory[1] = 0x07;
  EXPECT_EQ(r.frame(s), "\x1b[0;38;2;170;170;170;48;2;0;0;0m \x1b[1;1H");
}

TEST(Renderer, HandedOverScreenIsNotRedrawn) {
  Renderer r(true);
  Screen s;
  s.memory[0] = 'M';
  r.assume_shown(s);
  std::string out = r.frame(s);
  // Only the cursor is placed and shown; no cell is written again.
  EXPECT_EQ(out, "\x1b[1;1H\x1b[?25h");
}

TEST(Renderer, RedrawAfterInvalidateHidesTheCursorAgain) {
  // A program waiting for keys keeps the cursor hidden; a stop shows it for
  // the shell, and the redraw after it must hide it again.
  Renderer r(true);
  Screen s;
  s.cursor_shown = false;
  ASSERT_NE(r.frame(s).find("\x1b[?25l"), std::string::npos);
  r.invalidate();
  EXPECT_NE(r.frame(s).find("\x1b[?25l"), std::string::npos);
}

TEST(Palette, NearestOf256) {
  EXPECT_EQ(nearest_256(0x000000), 16);
  EXPECT_EQ(nearest_256(0xFFFFFF), 231);
  EXPECT_EQ(nearest_256(0xAA0000), 124);
}

}  // namespace
}  // namespace volan
