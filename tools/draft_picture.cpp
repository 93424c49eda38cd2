#include "tools/draft_picture.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tools/cairo_stream.h"
#include "tools/draft_drawing.h"
#include "tools/draft_pages.h"
#include "tools/png_writer.h"

namespace volan::tools {

using draft::Rgb;

namespace {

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

}  // namespace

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
