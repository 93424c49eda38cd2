// Where a draft's parts lie when it is drawn, as weavers draw one (see
// draft_picture.h): the options a picture or a PDF is drawn with, the window
// of threads and picks drawn, and the cells each part takes. The picture
// (draft_picture.h) and the pages (draft_pages.h) both lay drafts out here.
#pragma once

#include <string>

#include "draft/draft.h"
#include "tools/pdf.h"

namespace volan::tools {

// The drawdown in the threads' colours, or its structure: the structure where
// the draft's colours are only those a draft without colours is read with
// (draft/wif.h: every warp thread white, every pick blue), which say nothing.
enum class DraftView { automatic, colour, structure };

struct DraftOptions {
  DraftView view = DraftView::automatic;
  bool pick1_bottom = false;
  PaperSize paper = PaperSize::letter;  // the PDF's pages
  std::string name;                     // the PDF's title where the draft has none: the file's name
  // A picture's bound, in pixels a side (0: none): see lay_out_draft.
  int fit = 0;
};

// Whether every thread and pick has the default colour of draft/wif.h.
bool default_colours_only(const draft::Draft& draft);
bool shows_structure(const draft::Draft& draft, DraftView view);

// A rectangle of the draft, threads and picks from 0.
struct DraftWindow {
  int first_thread = 0, threads = 0;
  int first_pick = 0, picks = 0;
};

// Where each part of the draft lies, in cells of the grid, and how big a cell
// is. A cell is `pitch` pixels (or points) from one grid line to the next;
// a picture of cells too small for lines between them has no grid, each
// cell `pitch` pixels square.
struct DraftLayout {
  int pitch = 0;
  int columns = 0, rows = 0;  // the whole picture, in cells, margins included
  int heavy_every = 4;
  DraftWindow window;  // the threads and picks drawn
  bool strips = true;  // the warp's and the weft's colours
  bool pick1_bottom = false;
  // The top-left cell of each part; the strips' are -1 where there are none.
  int warp_strip_row = 0, threading_row = 0, drawdown_row = 0;
  int drawdown_column = 0, right_column = 0, weft_strip_column = 0;
  int right_columns = 0;  // treadles, or harnesses for a liftplan
  bool grid = true;
  int width() const { return columns * pitch + grid; }
  int height() const { return rows * pitch + grid; }
  // The row of the window's pick p (from 0).
  int pick_row(int p) const { return drawdown_row + (pick1_bottom ? window.picks - 1 - p : p); }
};

// The largest picture side drawn, in pixels; beyond it the cells shrink to
// the smallest pitch, and a draft still too large is refused.
inline constexpr int picture_side = 4000;
inline constexpr int smallest_pitch = 3;
inline constexpr int largest_pitch = 12;
inline constexpr int most_picture_side = 16384;
// The bounds a picture may be fitted in (DraftOptions::fit). At the smallest,
// the parts beside the drawdown (64 harnesses and 64 treadles at most, the
// strips and the margins: 69 pixels) leave 31 threads and picks.
inline constexpr int smallest_fit = 100;
inline constexpr int largest_fit = most_picture_side;

// The layout of a draft as one picture, or pitch 0 when the draft is too
// large to draw. With a fit, the picture is at most fit pixels a side: the
// whole draft at the usual pitch where that fits, else at the largest pitch
// that fits it, without the grid below smallest_pitch. A draft too large for
// one pixel a cell has a window drawn, at one pixel a cell: as many of its
// first threads and picks as fit. A weave sampled at every k-th thread and
// pick is another weave (a 2/2 twill so taken is plain weave at every
// second, a twill running the other way at every third), so a smaller
// picture shows a corner of the cloth as woven, where a large draft's
// repeat is seen, rather than all of it falsely.
DraftLayout lay_out_draft(const draft::Draft& draft, const DraftOptions& options = {});
// The layout of a window of the draft, its pitch left 0 for the caller.
DraftLayout lay_out_window(const draft::Draft& draft, const DraftWindow& window, bool strips,
                           bool pick1_bottom);

struct DraftResult {
  bool ok = false;
  bool bad_input = false;  // the draft's fault (too large), not the output's
  std::string error;
};

}  // namespace volan::tools
