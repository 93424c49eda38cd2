// What the editor keeps with a draft in a section of its own in the WIF
// file, which other programs pass over as they pass over any section they
// do not know: the longest float the weaver allows.
#pragma once

#include <optional>

#include "draft/draft.h"

namespace volan::editor {

inline constexpr int default_float_limit = 7;
inline constexpr int most_float_limit = 10000;
// The section's name, in the form WIF gives a program's private sections.
inline constexpr const char* kept_section = "PRIVATE VOLAN EDITOR";

// The float limit the draft's file kept; none where it kept none (or one
// that is no whole number from 1 to 10000).
std::optional<int> kept_float_limit(const draft::Draft& draft);
// The limit put into the draft's own section (made when there is none,
// unless the limit is the default), its other lines kept.
void keep_float_limit(draft::Draft& draft, int limit);

}  // namespace volan::editor
