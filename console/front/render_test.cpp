#include "console/front/render.h"

#include <gtest/gtest.h>

#include "console/front/sgr.h"

namespace volan {
namespace {

TEST(Renderer, UnchangedFrameWritesNothing) {
  Renderer r(ColourDepth::direct);
  Screen s;
  EXPECT_FALSE(r.frame(s).empty());
  EXPECT_EQ(r.frame(s), "");
  CellScreen cells({100, 30});
  EXPECT_FALSE(r.frame(cells).empty());
  EXPECT_EQ(r.frame(cells), "");
}

TEST(Renderer, ChangedRunsOnlyInTheSixteensOwnCodes) {
  Renderer r(ColourDepth::direct);
  Screen s;
  r.frame(s);
  s.memory[Screen::offset(80, 5, 10)] = 'A';
  s.memory[Screen::offset(80, 5, 11)] = 'B';
  s.set_cursor(5, 12);
  // The pen had only a background so far (every cell was blank): the
  // foreground is set with the first character. The cursor was home: four
  // line feeds down and CUF along are shorter than CUP.
  EXPECT_EQ(r.frame(s), "\x1b[6;11H\x1b[37mAB");
  // A colour change only where it differs, and then only what differs:
  // yellow on blue, then bright green; a blank's foreground is not sent.
  s.memory[Screen::offset(80, 7, 0)] = 'x';
  s.memory[Screen::offset(80, 7, 0) + 1] = 0x1E;
  s.memory[Screen::offset(80, 7, 1) + 1] = 0x1E;
  s.memory[Screen::offset(80, 7, 2)] = 'y';
  s.memory[Screen::offset(80, 7, 2) + 1] = 0x1A;
  EXPECT_EQ(r.frame(s), "\r\n\n\x1b[93;44mx \x1b[92my\x1b[6;13H");
}

TEST(Renderer, ShortMovesAlongARowAndBetweenRows) {
  Renderer r(ColourDepth::indexed);
  Screen s;
  s.memory[Screen::offset(80, 0, 31) + 1] = 0x17;  // a blank on blue
  r.frame(s);
  for (auto [col, ch] : {std::pair{10, 'A'}, {12, 'B'}, {20, 'C'}, {22, 'D'}, {30, 'E'}, {32, 'F'}})
    s.memory[Screen::offset(80, 0, col)] = ch;
  s.memory[Screen::offset(80, 1, 30)] = 'G';
  s.memory[Screen::offset(80, 3, 2)] = 'H';
  s.set_cursor(3, 0);
  // A blank between in the same colours is written again, a longer gap is
  // crossed by CUF, and so is a blank in other colours; the next row by a
  // line feed and backspaces; a row start by CR and line feeds, or CR alone.
  EXPECT_EQ(r.frame(s), "\x1b[10C\x1b[37mA B\x1b[7CC D\x1b[7CE\x1b[CF\n\b\b\bG\r\n\n  H\r");
}

TEST(Renderer, AFirstFrameIsItsCellsAndFewMore) {
  Renderer r(ColourDepth::indexed);
  r.set_terminal_size(80, 25);
  Screen s;
  s.set_cursor(0, 0);
  for (char c : std::string("WEAVING MENU")) s.put(static_cast<std::uint8_t>(c));
  s.set_cursor(19, 0);
  // Erase, the pen reset to grey on black, every cell row after row (the
  // terminal wraps each row into the next itself), the cursor placed.
  std::string first = r.frame(s);
  EXPECT_EQ(first, "\x1b[0m\x1b[2J\x1b[H\x1b[0;37;40mWEAVING MENU" + std::string(1988, ' ') +
                       "\x1b[20H\x1b[?25h");
  // Where the terminal is wider than the screen, or its size not known,
  // each row ends with a CR and a line feed.
  Renderer wide(ColourDepth::indexed);
  wide.set_terminal_size(132, 43);
  EXPECT_EQ(wide.frame(s).size(), first.size() + 24 * 2);
}

TEST(Renderer, FortyColumnsTakeTwoTerminalColumns) {
  Renderer r(ColourDepth::direct);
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
  // The cursor stood at home already.
  // The blank after Q is unchanged, and passed over by writing it again.
  EXPECT_EQ(out, "\x1b[93;101m\xe2\x96\x88\xe2\x96\x88\x1b[37;40mQ ");
}

TEST(Renderer, BlinkingOnAndOffAlone) {
  Renderer r(ColourDepth::direct);
  Screen s;
  s.memory[0] = 'b';
  r.frame(s);
  s.memory[1] = 0x87;
  EXPECT_EQ(r.frame(s), "\x1b[5mb\b");
  s.memory[1] = 0x07;
  EXPECT_EQ(r.frame(s), "\x1b[25mb\b");
  s.memory[1] = 0x87;
  s.memory[0] = ' ';  // a blank does not blink: it is blank on black, as before
  EXPECT_EQ(r.frame(s), " \b");
}

TEST(Renderer, HandedOverScreenIsNotRedrawn) {
  Renderer r(ColourDepth::direct);
  Screen s;
  s.memory[0] = 'M';
  r.assume_shown(s);
  std::string out = r.frame(s);
  // Only the cursor is placed and shown; no cell is written again.
  EXPECT_EQ(out, "\x1b[H\x1b[?25h");
}

TEST(Renderer, RedrawAfterInvalidateHidesTheCursorAgain) {
  // A program waiting for keys keeps the cursor hidden; a stop shows it for
  // the shell, and the redraw after it must hide it again.
  Renderer r(ColourDepth::direct);
  Screen s;
  s.cursor_shown = false;
  ASSERT_NE(r.frame(s).find("\x1b[?25l"), std::string::npos);
  r.invalidate();
  EXPECT_NE(r.frame(s).find("\x1b[?25l"), std::string::npos);
}

// A known cell screen: navy "AB" on olive at row 2, a black stripe of
// blocks, palette grey on navy.
CellScreen known_screen() {
  CellScreen cells({80, 25});
  cells.at(1, 4) = {'A', {240, 230, 200}, {128, 128, 0}};
  cells.at(1, 5) = {'B', {240, 230, 200}, {128, 128, 0}};
  cells.at(2, 4) = {full_block, {0, 0, 0}, {0, 0, 128}};
  cells.at(2, 5) = {full_block, {170, 170, 170}, {0, 0, 128}};
  cells.set_cursor(2, 6);
  return cells;
}

TEST(Renderer, AKnownCellScreenIn24Bit256And16Colours) {
  struct Case {
    ColourDepth depth;
    const char* bytes;
  };
  const Case cases[] = {
      // Every colour exactly, the sixteen's too.
      {ColourDepth::direct,
       "\n\x1b[4C\x1b[38;2;240;230;200;48;2;128;128;0mAB\n\b\b"
       "\x1b[38;2;0;0;0;48;2;0;0;128m\xe2\x96\x88\x1b[38;2;170;170;170m\xe2\x96\x88"},
      // Olive and navy are nearest to cube colours 100 and 18, natural to
      // 224; black and grey are two of the sixteen, sent by their own codes.
      {ColourDepth::indexed,
       "\n\x1b[4C\x1b[38;5;224;48;5;100mAB\n\b\b\x1b[30;48;5;18m\xe2\x96\x88\x1b[37m\xe2\x96\x88"},
      // The nearest of the sixteen: white on brown, black on blue, grey.
      {ColourDepth::sixteen,
       "\n\x1b[4C\x1b[97;43mAB\n\b\b\x1b[30;44m\xe2\x96\x88\x1b[37m\xe2\x96\x88"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.depth));
    Renderer r(c.depth);
    CellScreen blank_screen({80, 25});
    r.frame(blank_screen);
    EXPECT_EQ(r.frame(known_screen()), c.bytes);
  }
}

TEST(Renderer, AResizedCellScreenIsDrawnWhole) {
  Renderer r(ColourDepth::direct);
  r.set_terminal_size(80, 25);
  CellScreen cells({80, 25});
  r.frame(cells);
  r.set_terminal_size(100, 30);
  cells.resize({100, 30});
  cells.at(29, 99).ch = 'Z';
  std::string out = r.frame(cells);
  EXPECT_EQ(out.substr(0, 11), "\x1b[0m\x1b[2J\x1b[H");
  // Every cell, 3000 of them, and one colour setting for all.
  EXPECT_EQ(out.size(), 11 + std::string("\x1b[0;48;2;0;0;0m").size() + 2999 + 1 +
                            std::string("\x1b[38;2;170;170;170m").size() +
                            std::string("\x1b[H").size());
}

TEST(Palette, NearestOf256ByAWeightedDistance) {
  EXPECT_EQ(nearest_256({0, 0, 0}), 16);
  EXPECT_EQ(nearest_256({255, 255, 255}), 231);
  EXPECT_EQ(nearest_256({170, 0, 0}), 124);
  EXPECT_EQ(nearest_256({128, 128, 128}), 244);  // the grey ramp's 128 itself
  EXPECT_EQ(nearest_256({0, 0, 128}), 18);
  // Its few looks find what looking at all 240 finds.
  auto weighted = [](Rgb a, Rgb b) {
    long m = (a.r + b.r) / 2, dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return ((512 + m) * dr * dr >> 8) + 4 * dg * dg + ((767 - m) * db * db >> 8);
  };
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 17)
      for (int b = 0; b < 256; b += 13) {
        Rgb c{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
              static_cast<std::uint8_t>(b)};
        long best = -1;
        for (int i = 16; i < 256; ++i) {
          long d = weighted(c, rgb_of_256(i));
          if (best < 0 || d < best) best = d;
        }
        ASSERT_EQ(weighted(c, rgb_of_256(nearest_256(c))), best) << r << "," << g << "," << b;
      }
}

}  // namespace
}  // namespace volan
