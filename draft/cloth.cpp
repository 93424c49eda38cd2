#include "draft/cloth.h"

namespace volan::draft {

Cloth::Cloth(int threads, int picks)
    : threads_(threads),
      picks_(picks),
      words_((threads + 63) / 64),
      bits_(static_cast<std::size_t>(words_) * picks) {}

Cloth weave_cloth(const Draft& draft) {
  Cloth cloth(draft.threads(), draft.pick_count());
  for (int p = 0; p < draft.pick_count(); ++p) {
    Mask up = raised(draft, p);
    for (int t = 0; t < draft.threads(); ++t)
      if (draft.threading[t] & up) cloth.set_warp_up(p, t, true);
  }
  cloth.warp_colours = draft.warp_colours;
  cloth.weft_colours = draft.weft_colours;
  return cloth;
}

}  // namespace volan::draft
