// The display colours the editor shows a draft's yarns in: each of a draft's
// distinct yarn colours gets a display colour of its own while there are at
// most sixteen of them, so that no stripe vanishes into its neighbour.
// Plain functions, no console.
#pragma once

#include <cstdint>
#include <vector>

#include "draft/draft.h"

namespace volan::editor {

inline constexpr int plain_warp_colour = 15;  // white
inline constexpr int plain_weft_colour = 1;   // blue

// The display's sixteen colours as RGB, in palette order: what Space offers
// after the draft's own.
std::vector<draft::Rgb> display_rgb();

// The nearest of the display's sixteen colours by squared RGB distance; a
// tie goes to the lower number.
int nearest_colour(draft::Rgb rgb);

// The display colour of every warp thread and every pick. The yarn colours
// are taken in order of first appearance (the warp from thread 1, then the
// weft from pick 1); each gets its nearest display colour, or, when another
// yarn colour has that already, the nearest one still free. Past sixteen
// yarn colours each simply gets its nearest. A draft without colours, or one
// whose threads would all show one and the same colour, shows the warp white
// and the weft blue, so the weave can be seen at all.
struct ThreadColours {
  std::vector<std::uint8_t> warp, weft;
  friend bool operator==(const ThreadColours&, const ThreadColours&) = default;
};
ThreadColours thread_colours(const draft::Draft& draft);

}  // namespace volan::editor
