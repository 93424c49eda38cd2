#include "tools/draft_layout.h"

#include <algorithm>
#include <vector>

#include "draft/wif.h"

namespace volan::tools {

using draft::Rgb;

bool default_colours_only(const draft::Draft& d) {
  auto all = [](const std::vector<Rgb>& colours, Rgb colour) {
    return std::all_of(colours.begin(), colours.end(), [&](Rgb c) { return c == colour; });
  };
  return all(d.warp_colours, draft::default_warp_colour) &&
         all(d.weft_colours, draft::default_weft_colour);
}

bool shows_structure(const draft::Draft& d, DraftView view) {
  return view == DraftView::structure || (view == DraftView::automatic && default_colours_only(d));
}

DraftLayout lay_out_window(const draft::Draft& d, const DraftWindow& w, bool strips,
                           bool pick1_bottom) {
  DraftLayout l;
  l.window = w;
  l.strips = strips;
  l.pick1_bottom = pick1_bottom;
  l.right_columns = d.liftplan() ? d.harnesses : d.treadles;
  l.heavy_every = d.harnesses > 8 || d.treadles > 8 ? 8 : 4;
  // A margin of one cell round everything, one between the parts.
  l.drawdown_column = 1;
  l.right_column = l.drawdown_column + w.threads + 1;
  l.weft_strip_column = strips ? l.right_column + l.right_columns + 1 : -1;
  l.columns = (strips ? l.weft_strip_column + 1 : l.right_column + l.right_columns) + 1;
  l.warp_strip_row = -1;
  if (!pick1_bottom) {
    int row = 1;
    if (strips) l.warp_strip_row = row, row += 2;
    l.threading_row = row;
    l.drawdown_row = l.threading_row + d.harnesses + 1;
    l.rows = l.drawdown_row + w.picks + 1;
  } else {
    l.drawdown_row = 1;
    l.threading_row = l.drawdown_row + w.picks + 1;
    int row = l.threading_row + d.harnesses;
    if (strips) l.warp_strip_row = row + 1, row += 2;
    l.rows = row + 1;
  }
  return l;
}

namespace {

// The layout `whole` (the usual pitch set) fitted in `fit` pixels a side.
DraftLayout fitted(const draft::Draft& d, DraftLayout whole, int fit) {
  int most = std::max(whole.columns, whole.rows);
  int pitch = std::min(whole.pitch, (fit - 1) / most);  // a grid line closes the last cell
  if (pitch >= smallest_pitch) {
    whole.pitch = pitch;
    return whole;
  }
  whole.grid = false;
  whole.pitch = std::min(fit / most, smallest_pitch - 1);
  if (whole.pitch >= 1) return whole;
  // One pixel a cell: the parts beside the drawdown whole, the rest of the
  // room its first threads and picks.
  const DraftWindow& all = whole.window;
  int across = fit - (whole.columns - all.threads), down = fit - (whole.rows - all.picks);
  DraftLayout l =
      lay_out_window(d, {0, std::min(all.threads, across), 0, std::min(all.picks, down)},
                     whole.strips, whole.pick1_bottom);
  l.grid = false;
  l.pitch = across > 0 && down > 0 ? 1 : 0;
  return l;
}

}  // namespace

DraftLayout lay_out_draft(const draft::Draft& d, const DraftOptions& options) {
  DraftLayout l = lay_out_window(d, {0, d.threads(), 0, d.pick_count()},
                                 !shows_structure(d, options.view), options.pick1_bottom);
  int most = std::max(l.columns, l.rows);
  l.pitch = std::clamp(picture_side / most, smallest_pitch, largest_pitch);
  if (options.fit > 0) return fitted(d, l, options.fit);
  if (most * l.pitch + 1 > most_picture_side) l.pitch = 0;
  return l;
}

}  // namespace volan::tools
