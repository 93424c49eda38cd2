// PNG files of pictures with few colours, written with libpng: a palette of
// the picture's colours and one index a pixel, packed to the fewest bits that
// hold the palette (1, 2, 4 or 8). A draft's picture has a handful of
// colours, so its file is a quarter to a third of the RGB one's bytes before
// compression, and compresses faster and smaller. Pictures of more colours
// than a palette holds are written as RGB.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "draft/draft.h"

namespace volan::tools {

inline constexpr std::size_t most_palette_colours = 256;

struct PngImage {
  int width = 0, height = 0;
  // With a palette (at most most_palette_colours), one byte a pixel, the
  // colour's index; without one, three bytes a pixel, red, green and blue.
  std::vector<draft::Rgb> palette;
  std::vector<std::uint8_t> pixels;  // row after row, from the top left
  // An enlarged picture, most rows a copy of the one above: each row is
  // written as its difference from that one, a row of zeros, which takes a
  // fifth of the bytes and less time.
  bool rows_repeat = false;
};

// Writes the picture to `out`; false with `error` set when it cannot be
// ("the picture cannot be written" when `out` fails).
bool write_png(const PngImage& image, std::ostream& out, std::string& error);

}  // namespace volan::tools
