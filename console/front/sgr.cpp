#include "console/front/sgr.h"

#include <charconv>
#include <cstdlib>

namespace volan {

namespace {

constexpr int cube_levels[6] = {0, 95, 135, 175, 215, 255};

// The "redmean" distance: squared differences weighted by the mean red, a
// cheap and well-known stand-in for a perceptual difference.
long distance(Rgb a, Rgb b) {
  long mean_r = (a.r + b.r) / 2;
  long dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return ((512 + mean_r) * dr * dr >> 8) + 4 * dg * dg + ((767 - mean_r) * db * db >> 8);
}

// The cube levels nearest to one channel: the one below and the one above.
void near_levels(int v, int& low, int& high) {
  high = 0;
  while (high < 5 && cube_levels[high] < v) ++high;
  low = high > 0 ? high - 1 : 0;
}

void append_number(std::string& out, int n) {
  char digits[12];
  auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

}  // namespace

Rgb rgb_of_256(int index) {
  if (index >= 232) {
    auto v = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {v, v, v};
  }
  int i = index - 16;
  return {static_cast<std::uint8_t>(cube_levels[i / 36]),
          static_cast<std::uint8_t>(cube_levels[i / 6 % 6]),
          static_cast<std::uint8_t>(cube_levels[i % 6])};
}

// Only the cube colours whose every channel is next to the colour's own can
// be nearest, and of the greys the two round its mean: at most 8 + 3 looks.
int nearest_256(Rgb rgb) {
  int lr, hr, lg, hg, lb, hb;
  near_levels(rgb.r, lr, hr);
  near_levels(rgb.g, lg, hg);
  near_levels(rgb.b, lb, hb);
  int best = 16;
  long best_d = -1;
  auto consider = [&](int index) {
    long d = distance(rgb, rgb_of_256(index));
    if (best_d < 0 || d < best_d) best = index, best_d = d;
  };
  for (int r : {lr, hr})
    for (int g : {lg, hg})
      for (int b : {lb, hb}) consider(16 + 36 * r + 6 * g + b);
  int grey = ((rgb.r + rgb.g + rgb.b) / 3 - 8) / 10;
  for (int i : {grey - 1, grey, grey + 1})
    if (i >= 0 && i < 24) consider(232 + i);
  return best;
}

int sgr_code(int colour, bool background) {
  // The display numbers its colours blue 1, green 2, red 4; SGR red 1, green 2, blue 4.
  static constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int base = colour < 8 ? 30 : 90;
  return base + ansi[colour & 7] + (background ? 10 : 0);
}

void append_sgr_colour(std::string& out, Rgb rgb, bool background, ColourDepth depth) {
  if (depth == ColourDepth::direct) {
    out += background ? "48;2;" : "38;2;";
    append_number(out, rgb.r);
    out += ';';
    append_number(out, rgb.g);
    out += ';';
    append_number(out, rgb.b);
    return;
  }
  int own = depth == ColourDepth::sixteen ? nearest_palette(rgb) : palette_index(rgb);
  if (own >= 0) {
    append_number(out, sgr_code(own, background));
    return;
  }
  out += background ? "48;5;" : "38;5;";
  append_number(out, nearest_256(rgb));
}

}  // namespace volan
