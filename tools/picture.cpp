#include "tools/picture.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "console/screen/cp437.h"
#include "console/screen/image.h"
#include "console/screen/layout.h"
#include "tools/cairo_stream.h"
#include "tools/png_writer.h"

namespace volan::tools {

namespace {

constexpr int glyph_width = 8;

bool finish(cairo_surface_t* surface, cairo_status_t status, std::string& error) {
  if (status == CAIRO_STATUS_SUCCESS) {
    cairo_surface_finish(surface);
    status = cairo_surface_status(surface);
  }
  cairo_surface_destroy(surface);
  if (status == CAIRO_STATUS_SUCCESS) return true;
  error = cairo_failure(status, "the picture");
  return false;
}

}  // namespace

std::string design_fault(std::string_view bytes) {
  ParsedImage image = parse_screen_image(bytes);
  switch (image.fault) {
    case ImageFault::not_an_image:
      return "not a saved design (no screen-image header)";
    case ImageFault::too_large:
      return "not a saved design (its length is more than the screen memory holds)";
    case ImageFault::cut_short:
      return "cut short: the header says " + std::to_string(image.header.length) +
             " bytes of screen, the file holds " + std::to_string(bytes.size() - image_header_size);
    case ImageFault::none:
      break;
  }
  return "";
}

Screen design_screen(std::string_view bytes, const PictureOptions& options) {
  Screen screen;
  screen.set_width(options.columns);
  screen.blinking = options.blink;
  screen.clear();
  ParsedImage image = parse_screen_image(bytes);
  std::memcpy(screen.memory.data(), image.data.data(), image.data.size());
  return screen;
}

Raster draw_screen(const Screen& screen, const ConsoleFont& font) {
  const int widen = screen.width == 40 ? 2 : 1;
  const int cell_width = glyph_width * widen;
  Raster r;
  r.width = screen.width * cell_width;
  r.height = screen_rows * font.height;
  r.pixels.resize(static_cast<std::size_t>(r.width) * r.height);
  CellGrid cells = lay_out(screen);
  for (int row = 0; row < screen_rows; ++row) {
    for (int col = 0; col < screen.width; ++col) {
      // In 40 columns the layout's first cell of the pair holds the character.
      const CellStyle& style = cells[row][col * widen].style;
      const std::uint8_t* glyph = font.glyph(cp437_to_unicode[screen.char_at(row, col)]);
      for (int y = 0; y < font.height; ++y) {
        std::uint8_t* line =
            &r.pixels[static_cast<std::size_t>(row * font.height + y) * r.width + col * cell_width];
        for (int x = 0; x < cell_width; ++x)
          line[x] = glyph[y] & (0x80 >> (x / widen)) ? style.fg : style.bg;
      }
    }
  }
  return r;
}

// A palette of the colours the picture uses, in the display's order, and
// an index a pixel, as the draft's pictures are written: a sixteen-colour
// picture is four bits a pixel where RGB took twenty-four, and each of the
// raster's rows is enlarged once and copied down.
bool write_png(const Raster& raster, int scale, std::ostream& out, std::string& error) {
  std::array<std::uint8_t, 16> index{};
  std::array<bool, 16> used{};
  for (std::uint8_t p : raster.pixels) used[p & 15] = true;
  PngImage image;
  for (int colour = 0; colour < 16; ++colour)
    if (used[colour]) {
      index[colour] = static_cast<std::uint8_t>(image.palette.size());
      std::uint32_t rgb = palette[colour];
      image.palette.push_back({static_cast<std::uint8_t>(rgb >> 16),
                               static_cast<std::uint8_t>(rgb >> 8 & 255),
                               static_cast<std::uint8_t>(rgb & 255)});
    }
  image.width = raster.width * scale;
  image.height = raster.height * scale;
  image.rows_repeat = scale > 1;
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  std::size_t width = static_cast<std::size_t>(image.width);
  for (int y = 0; y < raster.height; ++y) {
    std::uint8_t* row = &image.pixels[static_cast<std::size_t>(y) * scale * width];
    for (int x = 0; x < raster.width; ++x)
      std::fill_n(row + static_cast<std::size_t>(x) * scale, scale, index[raster.at(x, y) & 15]);
    for (int copy = 1; copy < scale; ++copy) std::copy_n(row, width, row + copy * width);
  }
  return write_png(image, out, error);
}

namespace {

void set_colour(cairo_t* cr, int colour) {
  std::uint32_t rgb = palette[colour];
  cairo_set_source_rgb(cr, (rgb >> 16) / 255.0, (rgb >> 8 & 255) / 255.0, (rgb & 255) / 255.0);
}

}  // namespace

// The most used colour fills the picture; each other colour is one path of
// rectangles: runs of its pixels along the rows, a run that the rows below
// repeat exactly taken with them (a cell of one colour is one rectangle).
bool write_svg(const Raster& raster, int scale, std::ostream& out, std::string& error) {
  cairo_surface_t* surface = cairo_svg_surface_create_for_stream(
      write_to_stream, &out, raster.width * scale, raster.height * scale);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_scale(cr, scale, scale);
  std::size_t used[16] = {};
  for (std::uint8_t p : raster.pixels) ++used[p & 15];
  int most = 0;
  for (int colour = 1; colour < 16; ++colour)
    if (used[colour] > used[most]) most = colour;
  set_colour(cr, most);
  cairo_paint(cr);
  struct Run {
    int start, end, top;
  };
  for (int colour = 0; colour < 16; ++colour) {
    if (!used[colour] || colour == most) continue;
    std::vector<Run> open, next;  // runs still growing downwards, left to right
    auto emit = [&](const Run& r, int bottom) {
      cairo_rectangle(cr, r.start, r.top, r.end - r.start, bottom - r.top);
    };
    for (int y = 0; y < raster.height; ++y) {
      next.clear();
      std::size_t o = 0;
      for (int x = 0; x < raster.width;) {
        if (raster.at(x, y) != colour) {
          ++x;
          continue;
        }
        int start = x;
        while (x < raster.width && raster.at(x, y) == colour) ++x;
        while (o < open.size() && open[o].start < start) emit(open[o++], y);
        if (o < open.size() && open[o].start == start && open[o].end == x)
          next.push_back(open[o++]);
        else
          next.push_back({start, x, y});
      }
      while (o < open.size()) emit(open[o++], y);
      open.swap(next);
    }
    for (const Run& r : open) emit(r, raster.height);
    set_colour(cr, colour);
    cairo_fill(cr);
  }
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  return finish(surface, status, error);
}

PictureResult make_picture(std::istream& in, std::ostream& out, PictureFormat format,
                           const PictureOptions& options) {
  PictureResult result;
  // No more than a header and a whole memory: bytes after the data are not read.
  std::string bytes(image_file_limit, '\0');
  in.read(bytes.data(), bytes.size());
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) {
    result.bad_input = true;
    result.error = "cannot be read";
    return result;
  }
  if (std::string fault = design_fault(bytes); !fault.empty()) {
    result.bad_input = true;
    result.error = fault;
    return result;
  }
  ConsoleFont font;
  if (!load_console_font(screen_font_file, font, result.error)) return result;
  Raster raster = draw_screen(design_screen(bytes, options), font);
  result.ok = format == PictureFormat::svg ? write_svg(raster, options.scale, out, result.error)
                                           : write_png(raster, options.scale, out, result.error);
  return result;
}

}  // namespace volan::tools
