// A saved two-shuttle design as a picture of the screen that shows it: 25
// rows of 40 cells (16 by 16 pixels: the console font's 8 by 16 glyphs drawn
// twice as wide) or of 80 cells (8 by 16), in the display's sixteen colours.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen/screen.h"
#include "tools/console_font.h"

namespace volan::tools {

enum class PictureFormat { png, svg };

struct PictureOptions {
  int columns = 40;    // 40 or 80
  bool blink = false;  // attribute bit 7 blinks (its visible phase is drawn) instead of brightening
  int scale = 1;       // each pixel drawn as scale by scale pixels, 1 to 8
};

// The screen as pixels, one palette index each, row after row.
struct Raster {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Why the bytes are no design the viewer would show, as a line for the
// weaver; empty when they are one.
std::string design_fault(std::string_view bytes);

// The screen the viewer shows for a design: the file's memory over a blank
// screen, in the mode asked for.
Screen design_screen(std::string_view bytes, const PictureOptions& options);

Raster draw_screen(const Screen& screen, const ConsoleFont& font);

bool write_png(const Raster& raster, int scale, std::ostream& out, std::string& error);
bool write_svg(const Raster& raster, int scale, std::ostream& out, std::string& error);

struct PictureResult {
  bool ok = false;
  bool bad_input = false;  // the design's fault, not the machine's
  std::string error;
};

// Reads a design file's bytes from `in` and writes its picture to `out`.
PictureResult make_picture(std::istream& in, std::ostream& out, PictureFormat format,
                           const PictureOptions& options);

}  // namespace volan::tools
