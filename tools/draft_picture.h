// A WIF draft drawn as weavers draw one: the threading above the drawdown,
// the tie-up at the top right (with a liftplan, the liftplan at the right in
// its place), the treadling at the right, the drawdown in the threads'
// colours, each on a grid with a heavier line every fourth cell (every eighth
// on looms of more than eight harnesses or treadles). Warp thread 1 is at
// the left, pick 1 at the top, harness 1 the threading's bottom row and
// treadle 1 the left column. A strip of the warp's colours runs above the
// threading and one of the weft's right of the treadling.
#pragma once

#include <ostream>
#include <string>

#include "draft/draft.h"

namespace volan::tools {

enum class DraftFormat { png, svg, pdf };

// Where each part of the draft lies, in cells of the grid, and how big a cell
// is. A cell is `pitch` pixels (or points) from one grid line to the next.
struct DraftLayout {
  int pitch = 0;
  int columns = 0, rows = 0;  // the whole picture, in cells, margins included
  int heavy_every = 4;
  // The top-left cell of each part.
  int warp_strip_row = 0, threading_row = 0, drawdown_row = 0;
  int drawdown_column = 0, right_column = 0, weft_strip_column = 0;
  int right_columns = 0;  // treadles, or harnesses for a liftplan
  int width() const { return columns * pitch + 1; }
  int height() const { return rows * pitch + 1; }
};

// The largest picture side drawn, in pixels; beyond it the cells shrink to
// the smallest pitch, and a draft still too large is refused.
inline constexpr int picture_side = 4000;
inline constexpr int smallest_pitch = 3;
inline constexpr int largest_pitch = 12;
inline constexpr int most_picture_side = 16384;

// The layout of a draft, or pitch 0 when the draft is too large to draw.
DraftLayout lay_out_draft(const draft::Draft& draft);

// One line per pick (pick 1 first), one character per warp thread (thread 1
// first): "X" where the warp is on top, "." where the weft is. Woven a band
// of picks at a time, so the largest draft needs no more than one band.
void write_drawdown_text(const draft::Draft& draft, std::ostream& out);
std::string drawdown_text(const draft::Draft& draft);

struct DraftResult {
  bool ok = false;
  bool bad_input = false;  // the draft's fault (too large), not the output's
  std::string error;
};

DraftResult draw_draft(const draft::Draft& draft, DraftFormat format, std::ostream& out);

}  // namespace volan::tools
