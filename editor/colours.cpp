/*
 * Matches a draft's yarn colours to the sixteen of the display. thread_colours lists the distinct
 * yarns in order, gives each a display colour through nearest_free or nearest_colour, and then
 * spreads these over the threads and picks. Both searches measure with distance.
 */
#include "editor/colours.h"

#include <algorithm>
#include <array>
#include <map>

#include "console/screen/layout.h"

namespace volan::editor {

namespace {

long distance(draft::Rgb rgb, int colour) {
  std::uint32_t c = palette[colour];
  // The palette's parts are cast to long before subtracting, since an unsigned difference would
  // wrap below zero.
  long dr = rgb.r - static_cast<long>(c >> 16 & 0xFF);
  long dg = rgb.g - static_cast<long>(c >> 8 & 0xFF);
  long db = rgb.b - static_cast<long>(c & 0xFF);
  return dr * dr + dg * dg + db * db;
}

// The nearest display colour not yet taken; -1 when all are.
int nearest_free(draft::Rgb rgb, const std::array<bool, 16>& taken) {
  // The test for best < 0 comes before the distances, so the palette is never indexed with -1. A
  // strict "<" leaves a tie with the lower number.
  int best = -1;
  for (int i = 0; i < 16; ++i)
    if (!taken[i] && (best < 0 || distance(rgb, i) < distance(rgb, best))) best = i;
  return best;
}

// Packs a colour as 0xRRGGBB, so that equal yarns share one entry of the map.
std::uint32_t key(draft::Rgb c) { return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b; }

}  // namespace

std::vector<draft::Rgb> display_rgb() {
  std::vector<draft::Rgb> all;
  for (std::uint32_t c : palette)
    all.push_back({static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                   static_cast<std::uint8_t>(c)});
  return all;
}

int nearest_colour(draft::Rgb rgb) {
  int best = 0;
  for (int i = 1; i < 16; ++i)
    if (distance(rgb, i) < distance(rgb, best)) best = i;
  return best;
}

ThreadColours thread_colours(const draft::Draft& draft) {
  // The yarn colours in order of first appearance, and how many there are.
  std::map<std::uint32_t, int> shown;  // yarn colour -> display colour, -1 not yet given
  std::vector<draft::Rgb> order;
  auto note = [&](const std::vector<draft::Rgb>& yarns) {
    // emplace succeeds just once for a colour, so a repeated yarn enters the order at its first
    // place.
    for (draft::Rgb c : yarns)
      if (shown.emplace(key(c), -1).second) order.push_back(c);
  };
  note(draft.warp_colours);
  note(draft.weft_colours);
  std::array<bool, 16> taken{};
  for (draft::Rgb c : order) {
    // With at most sixteen yarns one display colour is still free at each turn, so nearest_free
    // cannot give the -1 that would index outside taken.
    int colour = order.size() <= 16 ? nearest_free(c, taken) : nearest_colour(c);
    taken[colour] = true;
    shown[key(c)] = colour;
  }
  auto colours_of = [&](const std::vector<draft::Rgb>& yarns, int count, int plain) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(count),
                                  static_cast<std::uint8_t>(plain));
    // The yarn list may be shorter than the draft: threads past its end keep the plain colour, and
    // yarns past the count are ignored.
    for (int i = 0; i < count && i < static_cast<int>(yarns.size()); ++i)
      out[i] = static_cast<std::uint8_t>(shown[key(yarns[i])]);
    return out;
  };
  ThreadColours colours{colours_of(draft.warp_colours, draft.threads(), plain_warp_colour),
                        colours_of(draft.weft_colours, draft.pick_count(), plain_weft_colour)};
  // all_of is true for an empty list and does not call its test, so front() is not reached on an
  // empty warp.
  bool one = std::all_of(colours.warp.begin(), colours.warp.end(),
                         [&](std::uint8_t c) { return c == colours.warp.front(); }) &&
             std::all_of(colours.weft.begin(), colours.weft.end(), [&](std::uint8_t c) {
               // The weft must match the warp's colour, or its own first pick where there is no
               // warp.
               return c == (colours.warp.empty() ? colours.weft.front() : colours.warp.front());
             });
  if (one) {
    std::fill(colours.warp.begin(), colours.warp.end(), plain_warp_colour);
    std::fill(colours.weft.begin(), colours.weft.end(), plain_weft_colour);
  }
  return colours;
}

}  // namespace volan::editor
