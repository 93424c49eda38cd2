// The drawdown analysis: from a drawdown typed as rows of 1s and 0s, the
// threading (which harness each warp thread is drawn through), the treadling
// (which treadle weaves each pick) and the tie-up (which harnesses each
// treadle works). A harness is a frame that moves a set of warp threads
// together; a treadle is the pedal that works the harnesses tied to it.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <string_view>

namespace volan::analysis {

inline constexpr int most_rows = 40;
inline constexpr int most_columns = 40;
inline constexpr int most_harnesses = 16;
inline constexpr int most_treadles = 18;

// A table of 0/1 cells numbered from 1, as a weaver counts lines and cells.
template <int Lines, int Cells>
struct Grid {
  std::array<std::uint8_t, Lines * Cells> cells{};

  std::uint8_t& operator()(int line, int cell) { return cells[index(line, cell)]; }
  std::uint8_t operator()(int line, int cell) const { return cells[index(line, cell)]; }

 private:
  static int index(int line, int cell) {
    assert(line >= 1 && line <= Lines && cell >= 1 && cell <= Cells);
    return (line - 1) * Cells + (cell - 1);
  }
};

// Row 1 is the top row, typed first; column 1 the leftmost warp thread. A 1
// marks a weft thread crossing over the warp thread.
struct Drawdown {
  int rows = 0;     // 1 to most_rows
  int columns = 0;  // 1 to most_columns
  Grid<most_rows, most_columns> cells;
};

// Sets row `row` from the characters the weaver typed: a "1" is a 1, any
// other character a 0. Characters beyond the column count are ignored, and
// the cells a short row does not reach are 0, so nothing of an earlier
// drawdown stays in them.
void set_row(Drawdown& drawdown, int row, std::string_view typed);

enum class Limit { none, harnesses, treadles };

struct Draft {
  // Which limit the drawdown passed; when it is not none, the counts and
  // grids below are not a draft and must not be listed.
  Limit passed = Limit::none;
  int harnesses = 0;
  int treadles = 0;
  Grid<most_harnesses, most_columns> threading;  // harness, column
  // As derived: a treadle is tied to the harnesses whose threads its row
  // marks 1, which suits a loom whose tied harnesses sink.
  Grid<most_harnesses, most_treadles> tie_up;  // harness, treadle
  Grid<most_rows, most_treadles> treadling;    // row, treadle
};

// Harnesses are numbered in the order new column patterns appear from the
// left, treadles in the order new rows appear from the top; each treadle's
// tie-up comes from the first row it weaves. More than 16 different columns
// pass the harness limit; otherwise more than 18 different rows pass the
// treadle limit.
Draft derive_draft(const Drawdown& drawdown);

// On a loom with a rising shed a treadle lifts the harnesses tied to it, so
// the warp threads that must go down (under a crossing weft) are those of
// the harnesses left untied: the rising-shed tie-up is the complement of
// the derived one, over the harnesses and treadles of the draft.
Grid<most_harnesses, most_treadles> rising_shed(const Draft& draft);

}  // namespace volan::analysis
