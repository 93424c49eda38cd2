#include "draft/select.h"

#include <vector>

#include "draft/wif.h"

namespace volan::draft {

namespace {

// `list` in the order `from` gives, with `fresh` for a new one. An
// attribute's empty list (the draft has none) stays empty.
template <typename T>
void reorder(std::vector<T>& list, std::span<const int> from, T fresh, bool attribute = true) {
  if (attribute && list.empty()) return;
  std::vector<T> out;
  out.reserve(from.size());
  for (int i : from)
    out.push_back(i >= 0 && static_cast<std::size_t>(i) < list.size() ? list[i] : fresh);
  list = std::move(out);
}

// Every number that names none of `count` threads or picks as -1.
std::span<const int> named(std::span<const int> from, int count, std::vector<int>& own) {
  own.assign(from.begin(), from.end());
  for (int& i : own)
    if (i < 0 || i >= count) i = -1;
  return own;
}

}  // namespace

Draft select_threads(const Draft& draft, std::span<const int> from) {
  Draft d = draft;
  std::vector<int> own;
  from = named(from, draft.threads(), own);
  reorder(d.threading, from, Mask{0}, false);
  reorder(d.warp_colours, from, default_warp_colour);
  reorder(d.warp_spacing, from, draft.warp.spacing);
  reorder(d.warp_thickness, from, draft.warp.thickness);
  return d;
}

Draft select_picks(const Draft& draft, std::span<const int> from) {
  Draft d = draft;
  std::vector<int> own;
  from = named(from, draft.pick_count(), own);
  reorder(d.picks, from, Mask{0}, false);
  reorder(d.weft_colours, from, default_weft_colour);
  reorder(d.weft_spacing, from, draft.weft.spacing);
  reorder(d.weft_thickness, from, draft.weft.thickness);
  return d;
}

}  // namespace volan::draft
