#include "tools/draft_drawing.h"

#include <unordered_set>
#include <vector>

#include "draft/wif.h"

namespace volan::tools {

using draft::Rgb;

namespace {

// Draws the draft's parts on a canvas at a layout.
class DraftDrawer {
 public:
  DraftDrawer(const draft::Draft& d, const DraftLayout& l, bool structure, Canvas& canvas)
      : d_(d), l_(l), w_(l.window), structure_(structure), c_(canvas) {}

  void draw() {
    c_.fill(0, 0, l_.width(), l_.height(), paper_colour);
    c_.end_layer();
    draw_cells();
    c_.end_layer();
    if (!l_.grid) return;
    draw_grids(false);
    c_.end_layer();
    draw_grids(true);  // over the thin lines, so each heavy one runs unbroken
    c_.end_layer();
  }

 private:
  // The inside of a cell, inside its grid lines (the whole cell where there
  // is no grid); paper is there already.
  void cell(int row, int column, int cells, Rgb colour) {
    if (colour == paper_colour) return;
    int line = l_.grid;
    c_.fill(column * l_.pitch + line, row * l_.pitch + line, cells * l_.pitch - line,
            l_.pitch - line, colour);
  }
  // Harness h (from 0) on the threading's and the tie-up's rows: 1 at the bottom.
  int harness_row(int h) const { return l_.threading_row + d_.harnesses - 1 - h; }

  void draw_cells() {
    for (int i = 0; i < w_.threads; ++i) {
      int t = w_.first_thread + i, column = l_.drawdown_column + i;
      if (l_.strips) cell(l_.warp_strip_row, column, 1, warp_colour(d_, t));
      for (int h = 0; h < d_.harnesses; ++h)
        if (d_.threading[t] >> h & 1) cell(harness_row(h), column, 1, ink_colour);
    }
    if (!d_.liftplan())
      for (int t = 0; t < d_.treadles && t < static_cast<int>(d_.tieup.size()); ++t)
        for (int h = 0; h < d_.harnesses; ++h)
          if (d_.tieup[t] >> h & 1) cell(harness_row(h), l_.right_column + t, 1, ink_colour);
    for (int i = 0; i < w_.picks; ++i) {
      int p = w_.first_pick + i, row = l_.pick_row(i);
      for (int t = 0; t < l_.right_columns; ++t)
        if (d_.picks[p] >> t & 1) cell(row, l_.right_column + t, 1, ink_colour);
      if (l_.strips) cell(row, l_.weft_strip_column, 1, weft_colour(d_, p));
    }
    draft::Drawdown down = draft::weave(d_, w_.first_pick, w_.picks, w_.first_thread, w_.threads);
    auto shown = [&](int p, int t) {
      if (structure_) return down.warp_on_top(p, t) ? ink_colour : paper_colour;
      return down.warp_on_top(p, t) ? warp_colour(d_, w_.first_thread + t)
                                    : weft_colour(d_, w_.first_pick + p);
    };
    // The drawdown as one image, a colour a crossing, where the canvas
    // takes one; else a row at a time, each run of one colour as one
    // rectangle.
    if (c_.takes_images()) {
      if (down.picks == 0 || down.threads == 0) return;
      std::vector<Rgb> colours(static_cast<std::size_t>(down.picks) * down.threads);
      for (int p = 0; p < down.picks; ++p) {
        std::size_t at = static_cast<std::size_t>(l_.pick_row(p) - l_.drawdown_row) * down.threads;
        for (int t = 0; t < down.threads; ++t) colours[at + t] = shown(p, t);
      }
      c_.image(l_.drawdown_column * l_.pitch, l_.drawdown_row * l_.pitch, l_.pitch, down.threads,
               down.picks, colours);
      return;
    }
    for (int p = 0; p < down.picks; ++p) {
      int t = 0;
      while (t < down.threads) {
        Rgb colour = shown(p, t);
        int start = t;
        while (t < down.threads && shown(p, t) == colour) ++t;
        cell(l_.pick_row(p), l_.drawdown_column + start, t - start, colour);
      }
    }
  }

  // The thin or the heavy lines of a grid of rows by columns cells at a
  // cell. Its first column is the draft's `first_column` (from 0), its row
  // nearest the corner the draft's `first_row`; every heavy_every-th line of
  // the draft's is heavy, the others thin. Rows counted from the bottom where
  // `from_bottom`, else from the top.
  void grid(int row, int column, int rows, int columns, int first_row, int first_column,
            bool from_bottom, bool heavy) {
    if (rows <= 0 || columns <= 0) return;
    int x0 = column * l_.pitch, y0 = row * l_.pitch;
    int w = columns * l_.pitch + 1, h = rows * l_.pitch + 1;
    for (int i = 0; i <= columns; ++i)
      if (((first_column + i) % l_.heavy_every == 0) == heavy)
        c_.fill(x0 + i * l_.pitch, y0, 1, h, heavy ? ink_colour : thin_line_colour);
    for (int i = 0; i <= rows; ++i) {
      int counted = first_row + (from_bottom ? rows - i : i);
      if ((counted % l_.heavy_every == 0) == heavy)
        c_.fill(x0, y0 + i * l_.pitch, w, 1, heavy ? ink_colour : thin_line_colour);
    }
  }

  void draw_grids(bool heavy) {
    int threads = w_.threads, picks = w_.picks, t0 = w_.first_thread, p0 = w_.first_pick;
    bool up = l_.pick1_bottom;
    if (l_.strips) grid(l_.warp_strip_row, l_.drawdown_column, 1, threads, 0, t0, false, heavy);
    grid(l_.threading_row, l_.drawdown_column, d_.harnesses, threads, 0, t0, true, heavy);
    if (!d_.liftplan())
      grid(l_.threading_row, l_.right_column, d_.harnesses, d_.treadles, 0, 0, true, heavy);
    grid(l_.drawdown_row, l_.drawdown_column, picks, threads, p0, t0, up, heavy);
    grid(l_.drawdown_row, l_.right_column, picks, l_.right_columns, p0, 0, up, heavy);
    if (l_.strips) grid(l_.drawdown_row, l_.weft_strip_column, picks, 1, p0, 0, up, heavy);
  }

  const draft::Draft& d_;
  const DraftLayout& l_;
  const DraftWindow& w_;
  bool structure_;
  Canvas& c_;
};

}  // namespace

Rgb warp_colour(const draft::Draft& d, int t) {
  return t < static_cast<int>(d.warp_colours.size()) ? d.warp_colours[t]
                                                     : draft::default_warp_colour;
}
Rgb weft_colour(const draft::Draft& d, int p) {
  return p < static_cast<int>(d.weft_colours.size()) ? d.weft_colours[p]
                                                     : draft::default_weft_colour;
}

void VectorCanvas::end_layer() {
  for (const auto& [colour, rects] : batches_) {
    for (const Rect& r : rects) cairo_rectangle(cr_, r.x, r.y, r.w, r.h);
    cairo_set_source_rgb(cr_, (colour >> 16) / 255.0, (colour >> 8 & 255) / 255.0,
                         (colour & 255) / 255.0);
    cairo_fill(cr_);
  }
  batches_.clear();
}

void VectorCanvas::image(int x, int y, int pitch, int columns, int rows,
                         const std::vector<Rgb>& colours) {
  cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_RGB24, columns, rows);
  if (cairo_surface_status(pixels) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(pixels);
    unsigned char* data = cairo_image_surface_get_data(pixels);
    int stride = cairo_image_surface_get_stride(pixels);
    for (int row = 0; row < rows; ++row) {
      auto* line = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(row) * stride);
      for (int column = 0; column < columns; ++column)
        line[column] = packed(colours[static_cast<std::size_t>(row) * columns + column]);
    }
    cairo_surface_mark_dirty(pixels);
    cairo_save(cr_);
    cairo_translate(cr_, x, y);
    cairo_scale(cr_, pitch, pitch);
    cairo_set_source_surface(cr_, pixels, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
    cairo_paint(cr_);
    cairo_restore(cr_);
  }
  // A surface that failed is cairo's nil surface: painting nothing, it
  // leaves its status to the caller's check of the context.
  cairo_surface_destroy(pixels);
}

std::vector<Rgb> colours_drawn(const draft::Draft& d, const DraftLayout& l, bool structure) {
  std::vector<Rgb> colours{paper_colour, ink_colour, thin_line_colour};
  if (structure) return colours;
  std::unordered_set<std::uint32_t> seen;
  for (Rgb c : colours) seen.insert(packed(c));
  auto add = [&](Rgb c) {
    if (seen.insert(packed(c)).second) colours.push_back(c);
  };
  for (int t = 0; t < l.window.threads; ++t) add(warp_colour(d, l.window.first_thread + t));
  for (int p = 0; p < l.window.picks; ++p) add(weft_colour(d, l.window.first_pick + p));
  return colours;
}

void draw_parts(const draft::Draft& d, const DraftLayout& l, bool structure, Canvas& canvas) {
  DraftDrawer(d, l, structure, canvas).draw();
}
}  // namespace volan::tools
