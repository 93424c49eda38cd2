// Yarn colours as a weaver types them: red, green and blue from 0 to 255,
// "#RRGGBB" as the web writes them, or a name weavers and the web use.
// Plain functions, no console.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "draft/draft.h"

namespace volan::editor {

struct NamedColour {
  const char* name;  // in capitals, as the keys screen lists it
  draft::Rgb rgb;
};
// The names, in the order the keys screen lists them.
const std::vector<NamedColour>& colour_names();

// "200, 30, 40", "200 30 40", "#C81E28", "navy", "Sky Blue" (a name in any
// case, blanks within it ignored); none for anything else.
std::optional<draft::Rgb> parse_colour(std::string_view typed);

}  // namespace volan::editor
