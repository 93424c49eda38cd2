#include "tools/png_writer.h"

#include <png.h>

#include <cstdio>

namespace volan::tools {

namespace {

// Where libpng's bytes go, and what went wrong.
struct Sink {
  std::ostream* out = nullptr;
  bool write_failed = false;
  char message[160] = {};
};

void on_write(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  sink->out->write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
  if (!*sink->out) {
    sink->write_failed = true;
    png_error(png, "write failed");
  }
}

void on_flush(png_structp) {}

void on_error(png_structp png, png_const_charp message) {
  auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof sink->message, "%s", message);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// The fewest bits a pixel that hold `colours` palette indices.
int bit_depth(std::size_t colours) {
  return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
}

// libpng's part. An error leaves it by longjmp, so nothing in this frame has
// a destructor to run.
bool encode(png_structp png, png_infop info, const PngImage& image, const png_color* palette) {
  if (setjmp(png_jmpbuf(png))) return false;
  bool indexed = !image.palette.empty();
  int depth = indexed ? bit_depth(image.palette.size()) : 8;
  png_set_IHDR(png, info, image.width, image.height, depth,
               indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (indexed) {
    png_set_PLTE(png, info, palette, static_cast<int>(image.palette.size()));
    // Filters predict smooth shades; a palette's indices have none, and
    // unfiltered rows of a few long runs compress best and fastest, unless
    // the rows are copies.
    png_set_filter(png, 0, image.rows_repeat ? PNG_FILTER_UP : PNG_FILTER_NONE);
  }
  png_write_info(png, info);
  if (indexed && depth < 8) png_set_packing(png);  // libpng packs our byte a pixel
  std::size_t row_bytes = static_cast<std::size_t>(image.width) * (indexed ? 1 : 3);
  for (int y = 0; y < image.height; ++y)
    png_write_row(png, image.pixels.data() + static_cast<std::size_t>(y) * row_bytes);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool write_png(const PngImage& image, std::ostream& out, std::string& error) {
  if (image.palette.size() > most_palette_colours) {
    error = "too many colours for a palette";
    return false;
  }
  png_color palette[most_palette_colours];
  for (std::size_t i = 0; i < image.palette.size(); ++i)
    palette[i] = {image.palette[i].r, image.palette[i].g, image.palette[i].b};
  Sink sink;
  sink.out = &out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    error = "out of memory";
    return false;
  }
  png_set_write_fn(png, &sink, on_write, on_flush);
  bool ok = encode(png, info, image, palette);
  png_destroy_write_struct(&png, &info);
  if (!ok) error = sink.write_failed ? "the picture cannot be written" : sink.message;
  return ok;
}

}  // namespace volan::tools
