// What the editor's tests read off its screens: grid cells as letters and
// half blocks as the colour digits of their halves.
#pragma once

#include <string>

#include "console/screen/cells.h"
#include "console/screen/screen.h"
#include "draft/draft.h"

namespace volan::editor {

inline draft::Mask bit(int n) { return draft::Mask{1} << (n - 1); }

// A straight twill on four harnesses, eight threads in two reds, six picks in
// black: treadles tied 1+2, 2+3, 3+4, 4+1, pressed 1, 2, 3, 4, 1, 2.
inline draft::Draft twill() {
  draft::Draft d;
  d.harnesses = 4;
  d.treadles = 4;
  for (int t = 0; t < 8; ++t) d.threading.push_back(bit(t % 4 + 1));
  d.tieup = {bit(1) | bit(2), bit(2) | bit(3), bit(3) | bit(4), bit(4) | bit(1)};
  for (int p = 0; p < 6; ++p) d.picks.push_back(bit(p % 4 + 1));
  for (int t = 0; t < 8; ++t)
    d.warp_colours.push_back(t < 4 ? draft::Rgb{200, 0, 0} : draft::Rgb{150, 0, 0});
  d.weft_colours.assign(6, {0, 0, 0});
  return d;
}

// A small overshot: a pattern block of seven threads on harnesses 1 and 2,
// three on 3 and 4, woven pattern, tabby, pattern, tabby:
//
//   pick 1  lifts 3,4   . . . . . . . X X X     (X: the warp on top)
//   pick 2  lifts 1,3   X . X . X . X X . X
//   pick 3  lifts 3,4   . . . . . . . X X X
//   pick 4  lifts 2,4   . X . X . X . . X .
//
// Face: the pattern weft floats over threads 1 to 7 (7); threads 8 and 10
// are up at picks 1 to 3, thread 9 at 3, 4 and 1 (3). Back: the pattern
// weft passes under threads 8 to 10 (3); thread 1 is down at picks 3, 4
// and 1, thread 2 at 1, 2 and 3 (3).
inline draft::Draft overshot() {
  draft::Draft d;
  d.harnesses = 4;
  d.treadles = 3;
  for (int h : {1, 2, 1, 2, 1, 2, 1, 3, 4, 3}) d.threading.push_back(bit(h));
  d.tieup = {bit(3) | bit(4), bit(1) | bit(3), bit(2) | bit(4)};
  d.picks = {bit(1), bit(2), bit(1), bit(3)};
  return d;
}

// Cells of a row (from 1), from column `first` (from 1), `count` of them:
// "X" a filled grid cell (219), "." an empty one (250), "?" anything else.
inline std::string squares(const Screen& s, int row, int first, int count) {
  std::string out;
  for (int c = first - 1; c < first - 1 + count; ++c) {
    std::uint8_t ch = s.char_at(row - 1, c);
    out += ch == 219 ? 'X' : ch == 250 ? '.' : '?';
  }
  return out;
}

// The upper (or lower) halves of half-block cells (223) as hex colour
// digits; "-" for a cell that is no upper half block.
inline std::string halves(const Screen& s, int row, int first, int count, bool lower) {
  std::string out;
  for (int c = first - 1; c < first - 1 + count; ++c) {
    std::uint8_t a = s.attr_at(row - 1, c);
    out += s.char_at(row - 1, c) != 223 ? '-' : "0123456789ABCDEF"[lower ? a >> 4 : a & 15];
  }
  return out;
}
inline std::string uppers(const Screen& s, int row, int first, int count) {
  return halves(s, row, first, count, false);
}
inline std::string lowers(const Screen& s, int row, int first, int count) {
  return halves(s, row, first, count, true);
}

// The same off the cell screen: a half's colour as the hex digit of the
// display colour it is ("?" for any other colour).
inline std::string squares(const CellScreen& s, int row, int first, int count) {
  std::string out;
  for (int c = first - 1; c < first - 1 + count; ++c) {
    std::uint8_t ch = s.at(row - 1, c).ch;
    out += ch == 219 ? 'X' : ch == 250 ? '.' : '?';
  }
  return out;
}
inline char digit(Rgb rgb) {
  int n = palette_index(rgb);
  return n < 0 ? '?' : "0123456789ABCDEF"[n];
}
inline std::string halves(const CellScreen& s, int row, int first, int count, bool lower) {
  std::string out;
  for (int c = first - 1; c < first - 1 + count; ++c) {
    const Cell& cell = s.at(row - 1, c);
    out += cell.ch != 223 ? '-' : digit(lower ? cell.bg : cell.fg);
  }
  return out;
}
inline std::string uppers(const CellScreen& s, int row, int first, int count) {
  return halves(s, row, first, count, false);
}
inline std::string lowers(const CellScreen& s, int row, int first, int count) {
  return halves(s, row, first, count, true);
}

}  // namespace volan::editor
