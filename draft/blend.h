// Blending two drafts: a cloth that passes from one structure into the
// other in steps, across the warp (a twill fading into plain weave across a
// scarf) or down the weft (one block pattern turning into another down a
// runner). Plain values, no console.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "draft/cloth.h"
#include "draft/draft.h"

namespace volan::draft {

inline constexpr int max_blend_steps = 20;

enum class BlendDirection { across_warp, down_weft };

// In section k (0 to steps) of a blend, whether thread j of the section
// (from 0) comes from the second draft: k of every `steps` threads do,
// spread as evenly as the counts allow.
bool from_second(int j, int k, int steps);

// The length of the blend the other way: the least common multiple of the
// two drafts' repeats, or the larger repeat where that multiple would pass
// the draft's limit.
int blend_length(int first, int second);

// The true repeat of a threading or a treadling: the smallest p with every
// thread (pick) the same as the one p after it (its length where none
// shorter is; 0 for none).
int smallest_period(const std::vector<Mask>& sequence);

struct BlendResult {
  std::optional<Cloth> cloth;  // set when blended
  std::string refusal;         // in capitals, when not
};

// The cloth of `steps` steps of `width` threads (across the warp) or picks
// (down the weft): steps + 1 sections, the first all of the first draft,
// the last all of the second. A thread from a draft weaves at its place in
// the whole warp as that draft's thread there does, both counted round the
// draft's repeat; so does a pick down the weft. The colours come from the
// drafts the threads and picks came from; the picks of a blend across the
// warp (and the threads of one down the weft) take the first draft's.
BlendResult blend(const Draft& first, const Draft& second, BlendDirection direction, int steps,
                  int width);

}  // namespace volan::draft
