#include "tools/draft_picture.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "draft/wif.h"
#include "tools/cairo_stream.h"
#include "tools/draft_drawing.h"
#include "tools/draft_pages.h"
#include "tools/png_writer.h"

namespace volan::tools {

using draft::Rgb;

namespace {

std::uint32_t packed(Rgb c) { return static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b); }

// Pixels in memory, for a PNG: an index into the picture's colours each, or
// where it has more than a palette holds, their red, green and blue.
class PixelCanvas : public Canvas {
 public:
  PixelCanvas(int width, int height, std::vector<Rgb> colours) {
    image_.width = width;
    image_.height = height;
    indexed_ = colours.size() <= most_palette_colours;
    if (indexed_) {
      for (std::size_t i = 0; i < colours.size(); ++i)
        index_[packed(colours[i])] = static_cast<std::uint8_t>(i);
      image_.palette = std::move(colours);
    }
    image_.pixels.resize(static_cast<std::size_t>(width) * height * (indexed_ ? 1 : 3));
  }
  void fill(int x, int y, int w, int h, Rgb c) override {
    int left = std::max(x, 0), right = std::min(x + w, image_.width);
    if (left >= right) return;
    std::uint8_t index = indexed_ ? index_of(c) : 0;
    // The picture starts as colour 0, the paper: a first fill of paper over
    // all of it changes nothing.
    bool whole = x <= 0 && y <= 0 && x + w >= image_.width && y + h >= image_.height;
    if (std::exchange(blank_, false) && indexed_ && index == 0 && whole) return;
    for (int row = std::max(y, 0); row < std::min(y + h, image_.height); ++row) {
      std::size_t at = static_cast<std::size_t>(row) * image_.width;
      if (indexed_) {
        std::fill(image_.pixels.begin() + at + left, image_.pixels.begin() + at + right, index);
        continue;
      }
      for (std::uint8_t* p = &image_.pixels[3 * (at + left)]; p < &image_.pixels[3 * (at + right)];
           p += 3)
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
    }
  }
  const PngImage& image() const { return image_; }

 private:
  std::uint8_t index_of(Rgb c) {
    std::uint32_t key = packed(c);
    if (key != last_key_) {
      auto found = index_.find(key);
      last_index_ = found == index_.end() ? 0 : found->second;
      last_key_ = key;
    }
    return last_index_;
  }
  PngImage image_;
  bool indexed_ = true;
  bool blank_ = true;
  std::unordered_map<std::uint32_t, std::uint8_t> index_;
  std::uint32_t last_key_ = 0xFFFFFFFF;
  std::uint8_t last_index_ = 0;
};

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
    draw_grids(false);
    c_.end_layer();
    draw_grids(true);  // over the thin lines, so each heavy one runs unbroken
    c_.end_layer();
  }

 private:
  // The inside of a cell, inside its grid lines; paper is there already.
  void cell(int row, int column, int cells, Rgb colour) {
    if (colour == paper_colour) return;
    c_.fill(column * l_.pitch + 1, row * l_.pitch + 1, cells * l_.pitch - 1, l_.pitch - 1, colour);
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
    // The drawdown a row at a time, each run of one colour as one rectangle.
    draft::Drawdown down = draft::weave(d_, w_.first_pick, w_.picks, w_.first_thread, w_.threads);
    auto shown = [&](int p, int t) {
      if (structure_) return down.warp_on_top(p, t) ? ink_colour : paper_colour;
      return down.warp_on_top(p, t) ? warp_colour(d_, w_.first_thread + t)
                                    : weft_colour(d_, w_.first_pick + p);
    };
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

DraftLayout lay_out_draft(const draft::Draft& d, const DraftOptions& options) {
  DraftLayout l = lay_out_window(d, {0, d.threads(), 0, d.pick_count()},
                                 !shows_structure(d, options.view), options.pick1_bottom);
  int most = std::max(l.columns, l.rows);
  l.pitch = std::clamp(picture_side / most, smallest_pitch, largest_pitch);
  if (most * l.pitch + 1 > most_picture_side) l.pitch = 0;
  return l;
}

void write_drawdown_text(const draft::Draft& d, std::ostream& out) {
  constexpr int band = 64;
  std::string text;
  for (int first = 0; first < d.pick_count() && out; first += band) {
    draft::Drawdown down = draft::weave(d, first, band, 0, d.threads());
    text.clear();
    for (int p = 0; p < down.picks; ++p) {
      for (int t = 0; t < down.threads; ++t) text += down.warp_on_top(p, t) ? 'X' : '.';
      text += '\n';
    }
    out << text;
  }
}

std::string drawdown_text(const draft::Draft& d) {
  std::ostringstream text;
  write_drawdown_text(d, text);
  return text.str();
}

DraftResult draw_draft(const draft::Draft& d, DraftFormat format, const DraftOptions& options,
                       std::ostream& out) {
  if (format == DraftFormat::pdf) return print_draft_pdf(d, options, out);
  DraftResult result;
  DraftLayout layout = lay_out_draft(d, options);
  if (layout.pitch == 0) {
    result.bad_input = true;
    result.error = "too large to draw (" + std::to_string(d.threads()) + " threads, " +
                   std::to_string(d.pick_count()) + " picks); --text writes its drawdown";
    return result;
  }
  bool structure = !layout.strips;
  if (format == DraftFormat::png) {
    PixelCanvas canvas(layout.width(), layout.height(), colours_drawn(d, layout, structure));
    draw_parts(d, layout, structure, canvas);
    result.ok = write_png(canvas.image(), out, result.error);
    return result;
  }
  cairo_surface_t* surface =
      cairo_svg_surface_create_for_stream(write_to_stream, &out, layout.width(), layout.height());
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  VectorCanvas canvas(cr);
  draw_parts(d, layout, structure, canvas);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    result.error = cairo_failure(status, "the picture");
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace volan::tools
