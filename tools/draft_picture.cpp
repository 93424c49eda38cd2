#include "tools/draft_picture.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <vector>

#include "draft/wif.h"
#include "tools/cairo_stream.h"

namespace volan::tools {

namespace {

using draft::Rgb;

constexpr Rgb paper{255, 255, 255};
constexpr Rgb ink{0, 0, 0};
constexpr Rgb thin_line{160, 160, 160};

// What the parts are drawn on: rectangles of one colour, in layers, each
// layer over the one before.
class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void fill(int x, int y, int w, int h, Rgb colour) = 0;
  virtual void end_layer() {}
};

// Pixels in memory, for a PNG.
class PixelCanvas : public Canvas {
 public:
  PixelCanvas(int width, int height)
      : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height) {}
  void fill(int x, int y, int w, int h, Rgb c) override {
    std::uint32_t v = c.r << 16 | c.g << 8 | c.b;
    for (int row = std::max(y, 0); row < std::min(y + h, height_); ++row) {
      std::uint32_t* line = pixels_.data() + static_cast<std::size_t>(row) * width_;
      std::fill(line + std::max(x, 0), line + std::min(x + w, width_), v);
    }
  }
  cairo_status_t write_png(cairo_write_func_t write, void* closure) {
    int stride = width_ * 4;  // RGB24 rows need no padding at four bytes a pixel
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels_.data()),
                                            CAIRO_FORMAT_RGB24, width_, height_, stride);
    cairo_status_t status = cairo_surface_status(surface);
    if (status == CAIRO_STATUS_SUCCESS)
      status = cairo_surface_write_to_png_stream(surface, write, closure);
    cairo_surface_destroy(surface);
    return status;
  }

 private:
  int width_, height_;
  std::vector<std::uint32_t> pixels_;
};

// A cairo vector surface (SVG, PDF): each layer's rectangles of one colour
// become one path.
class VectorCanvas : public Canvas {
 public:
  explicit VectorCanvas(cairo_t* cr) : cr_(cr) {}
  void fill(int x, int y, int w, int h, Rgb c) override {
    batches_[c.r << 16 | c.g << 8 | c.b].push_back({x, y, w, h});
  }
  void end_layer() override {
    for (const auto& [colour, rects] : batches_) {
      for (const Rect& r : rects) cairo_rectangle(cr_, r.x, r.y, r.w, r.h);
      cairo_set_source_rgb(cr_, (colour >> 16) / 255.0, (colour >> 8 & 255) / 255.0,
                           (colour & 255) / 255.0);
      cairo_fill(cr_);
    }
    batches_.clear();
  }

 private:
  struct Rect {
    int x, y, w, h;
  };
  cairo_t* cr_;
  std::map<std::uint32_t, std::vector<Rect>> batches_;
};

// Draws the draft's parts on a canvas at a layout.
class DraftDrawer {
 public:
  DraftDrawer(const draft::Draft& d, const DraftLayout& l, Canvas& canvas)
      : d_(d), l_(l), c_(canvas) {}

  void draw() {
    c_.fill(0, 0, l_.width(), l_.height(), paper);
    c_.end_layer();
    draw_cells();
    c_.end_layer();
    draw_grids(false);
    c_.end_layer();
    draw_grids(true);  // over the thin lines, so each heavy one runs unbroken
    c_.end_layer();
  }

 private:
  Rgb warp_colour(int t) const {
    return t < static_cast<int>(d_.warp_colours.size()) ? d_.warp_colours[t]
                                                        : draft::default_warp_colour;
  }
  Rgb weft_colour(int p) const {
    return p < static_cast<int>(d_.weft_colours.size()) ? d_.weft_colours[p]
                                                        : draft::default_weft_colour;
  }
  // The inside of a cell, inside its grid lines.
  void cell(int row, int column, int cells, Rgb colour) {
    c_.fill(column * l_.pitch + 1, row * l_.pitch + 1, cells * l_.pitch - 1, l_.pitch - 1, colour);
  }
  // Harness h (from 0) on the threading's and the tie-up's rows: 1 at the bottom.
  int harness_row(int h) const { return l_.threading_row + d_.harnesses - 1 - h; }

  void draw_cells() {
    for (int t = 0; t < d_.threads(); ++t) {
      cell(l_.warp_strip_row, l_.drawdown_column + t, 1, warp_colour(t));
      for (int h = 0; h < d_.harnesses; ++h)
        if (d_.threading[t] >> h & 1) cell(harness_row(h), l_.drawdown_column + t, 1, ink);
    }
    if (!d_.liftplan())
      for (int t = 0; t < d_.treadles && t < static_cast<int>(d_.tieup.size()); ++t)
        for (int h = 0; h < d_.harnesses; ++h)
          if (d_.tieup[t] >> h & 1) cell(harness_row(h), l_.right_column + t, 1, ink);
    for (int p = 0; p < d_.pick_count(); ++p) {
      int row = l_.drawdown_row + p;
      for (int t = 0; t < l_.right_columns; ++t)
        if (d_.picks[p] >> t & 1) cell(row, l_.right_column + t, 1, ink);
      cell(row, l_.weft_strip_column, 1, weft_colour(p));
    }
    // The drawdown a row at a time, each run of one colour as one rectangle.
    draft::Drawdown down = draft::weave(d_);
    auto shown = [&](int p, int t) {
      return down.warp_on_top(p, t) ? warp_colour(t) : weft_colour(p);
    };
    for (int p = 0; p < down.picks; ++p) {
      int t = 0;
      while (t < down.threads) {
        Rgb colour = shown(p, t);
        int start = t;
        while (t < down.threads && shown(p, t) == colour) ++t;
        cell(l_.drawdown_row + p, l_.drawdown_column + start, t - start, colour);
      }
    }
  }

  // The thin or the heavy lines of a grid of rows by columns cells at a
  // cell: every heavy_every-th line from the drawdown's corner is heavy, the
  // others thin. Rows counted from the bottom where `from_bottom` (the
  // harnesses), else from the top.
  void grid(int row, int column, int rows, int columns, bool from_bottom, bool heavy) {
    if (rows <= 0 || columns <= 0) return;
    int x0 = column * l_.pitch, y0 = row * l_.pitch;
    int w = columns * l_.pitch + 1, h = rows * l_.pitch + 1;
    for (int i = 0; i <= columns; ++i)
      if ((i % l_.heavy_every == 0) == heavy)
        c_.fill(x0 + i * l_.pitch, y0, 1, h, heavy ? ink : thin_line);
    for (int i = 0; i <= rows; ++i) {
      int counted = from_bottom ? rows - i : i;
      if ((counted % l_.heavy_every == 0) == heavy)
        c_.fill(x0, y0 + i * l_.pitch, w, 1, heavy ? ink : thin_line);
    }
  }

  void draw_grids(bool heavy) {
    grid(l_.warp_strip_row, l_.drawdown_column, 1, d_.threads(), false, heavy);
    grid(l_.threading_row, l_.drawdown_column, d_.harnesses, d_.threads(), true, heavy);
    if (!d_.liftplan())
      grid(l_.threading_row, l_.right_column, d_.harnesses, d_.treadles, true, heavy);
    grid(l_.drawdown_row, l_.drawdown_column, d_.pick_count(), d_.threads(), false, heavy);
    grid(l_.drawdown_row, l_.right_column, d_.pick_count(), l_.right_columns, false, heavy);
    grid(l_.drawdown_row, l_.weft_strip_column, d_.pick_count(), 1, false, heavy);
  }

  const draft::Draft& d_;
  const DraftLayout& l_;
  Canvas& c_;
};

}  // namespace

DraftLayout lay_out_draft(const draft::Draft& d) {
  DraftLayout l;
  l.right_columns = d.liftplan() ? d.harnesses : d.treadles;
  l.heavy_every = d.harnesses > 8 || d.treadles > 8 ? 8 : 4;
  // A margin of one cell round everything, one between the parts.
  l.warp_strip_row = 1;
  l.threading_row = l.warp_strip_row + 2;
  l.drawdown_row = l.threading_row + d.harnesses + 1;
  l.drawdown_column = 1;
  l.right_column = l.drawdown_column + d.threads() + 1;
  l.weft_strip_column = l.right_column + l.right_columns + 1;
  l.columns = l.weft_strip_column + 2;
  l.rows = l.drawdown_row + d.pick_count() + 1;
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

DraftResult draw_draft(const draft::Draft& d, DraftFormat format, std::ostream& out) {
  DraftResult result;
  DraftLayout layout = lay_out_draft(d);
  if (layout.pitch == 0) {
    result.bad_input = true;
    result.error = "too large to draw (" + std::to_string(d.threads()) + " threads, " +
                   std::to_string(d.pick_count()) + " picks); --text writes its drawdown";
    return result;
  }
  cairo_status_t status;
  if (format == DraftFormat::png) {
    PixelCanvas canvas(layout.width(), layout.height());
    DraftDrawer(d, layout, canvas).draw();
    status = canvas.write_png(write_to_stream, &out);
  } else {
    cairo_surface_t* surface = format == DraftFormat::svg
                                   ? cairo_svg_surface_create_for_stream(
                                         write_to_stream, &out, layout.width(), layout.height())
                                   : cairo_pdf_surface_create_for_stream(
                                         write_to_stream, &out, layout.width(), layout.height());
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    VectorCanvas canvas(cr);
    DraftDrawer(d, layout, canvas).draw();
    status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
  }
  if (status != CAIRO_STATUS_SUCCESS) {
    result.error = cairo_failure(status, "the picture");
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace volan::tools
