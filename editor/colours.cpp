#include "editor/colours.h"

#include <algorithm>
#include <array>
#include <map>

#include "console/screen/layout.h"
#include "draft/wif.h"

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

namespace {

// The colour at place `at` of the warp then the weft, a thread or pick
// without one of its own in its side's default.
draft::Rgb yarn_at(const draft::Draft& d, int at) {
  if (at < d.threads())
    return at < static_cast<int>(d.warp_colours.size()) ? d.warp_colours[at]
                                                        : draft::default_warp_colour;
  int p = at - d.threads();
  return p < static_cast<int>(d.weft_colours.size()) ? d.weft_colours[p]
                                                     : draft::default_weft_colour;
}

draft::Rgb rgb_of_key(std::uint32_t k) {
  return {static_cast<std::uint8_t>(k >> 16), static_cast<std::uint8_t>(k >> 8),
          static_cast<std::uint8_t>(k)};
}

}  // namespace

void YarnOrder::take(const draft::Draft& d) {
  uses_.clear();
  ordered_ = false;
  counted_ = d.threads() > 0 && d.pick_count() > 0;
  if (!counted_) {
    exact_ = draft::colours_in_order_of_use(d);
    return;
  }
  for (int at = 0, n = d.threads() + d.pick_count(); at < n; ++at) {
    auto [it, fresh] = uses_.try_emplace(key(yarn_at(d, at)), Use{0, at});
    ++it->second.count;
  }
}

void YarnOrder::warp_changed(const draft::Draft& d, int t, draft::Rgb before) {
  changed(d, t, before, yarn_at(d, t));
}

void YarnOrder::weft_changed(const draft::Draft& d, int p, draft::Rgb before) {
  changed(d, d.threads() + p, before, yarn_at(d, d.threads() + p));
}

// The colour left has one use fewer, and where it was first used it is
// first used at its next place; the colour taken is first used here if not
// sooner.
void YarnOrder::changed(const draft::Draft& d, int at, draft::Rgb before, draft::Rgb now) {
  if (before == now) return;
  if (!counted_) {
    exact_ = draft::colours_in_order_of_use(d);
    return;
  }
  ordered_ = false;
  auto left = uses_.find(key(before));
  if (left != uses_.end()) {
    if (--left->second.count == 0) {
      uses_.erase(left);
    } else if (left->second.first == at) {
      // Its next use; none yet where a change still to come is one of them
      // (that change will take the count to 0).
      int next = at + 1, n = d.threads() + d.pick_count();
      while (next < n && !(yarn_at(d, next) == before)) ++next;
      left->second.first = next;
    }
  }
  auto [taken, fresh] = uses_.try_emplace(key(now), Use{0, at});
  ++taken->second.count;
  taken->second.first = std::min(taken->second.first, at);
}

const std::vector<draft::Rgb>& YarnOrder::in_order() const {
  if (!counted_) return exact_;
  if (!ordered_) {
    std::vector<std::pair<int, std::uint32_t>> firsts;
    for (const auto& [k, use] : uses_) firsts.push_back({use.first, k});
    std::sort(firsts.begin(), firsts.end());
    order_.clear();
    for (const auto& [first, k] : firsts) order_.push_back(rgb_of_key(k));
    ordered_ = true;
  }
  return order_;
}

}  // namespace volan::editor
