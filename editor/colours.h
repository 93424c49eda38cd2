// The display colours the editor shows a draft's yarns in: each of a draft's
// distinct yarn colours gets a display colour of its own while there are at
// most sixteen of them, so that no stripe vanishes into its neighbour.
// Plain functions, no console.
#pragma once

#include <cstdint>
#include <unordered_map>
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

// A draft's distinct yarn colours in order of first use (as
// draft::colours_in_order_of_use), kept as threads and picks change colour
// one at a time: a change costs a look at the colours it touches, not the
// draft.
class YarnOrder {
 public:
  // Found afresh.
  void take(const draft::Draft& draft);
  // Thread t's (pick p's) colour was `before` and is now the draft's.
  // Only for a draft of the same counts as taken, with threads and picks.
  void warp_changed(const draft::Draft& draft, int t, draft::Rgb before);
  void weft_changed(const draft::Draft& draft, int p, draft::Rgb before);
  const std::vector<draft::Rgb>& in_order() const;

 private:
  struct Use {
    int count = 0, first = 0;  // where first: a thread, or the threads' count and a pick
  };
  void changed(const draft::Draft& draft, int at, draft::Rgb before, draft::Rgb now);
  std::unordered_map<std::uint32_t, Use> uses_;
  std::vector<draft::Rgb> exact_;  // for a draft without threads or picks
  bool counted_ = false;
  mutable std::vector<draft::Rgb> order_;
  mutable bool ordered_ = false;
};

}  // namespace volan::editor
