// A draft drawn as weavers draw one: the threading above the drawdown, the
// tie-up at the top right (with a liftplan, the liftplan at the right in its
// place), the treadling at the right, the drawdown in the threads' colours,
// each on a grid with a heavier line every fourth cell (every eighth on looms
// of more than eight harnesses or treadles). Warp thread 1 is at the left,
// pick 1 at the top, harness 1 the threading's bottom row and treadle 1 the
// left column. A strip of the warp's colours runs above the threading and one
// of the weft's right of the treadling.
// Pick 1 may be drawn at the bottom instead, the treadling read upwards: the
// drawdown then stands above the threading and the tie-up, as the cloth
// grows from the breast beam. A draft may be drawn as on paper, its structure
// only: black where the warp is on top, white where the weft is, no strips.
// A PNG or an SVG is one picture; a PDF is set on pages (draft_pages.h).
#pragma once

#include <ostream>
#include <string>

#include "draft/draft.h"
#include "tools/draft_layout.h"

namespace volan::tools {

enum class DraftFormat { png, svg, pdf };

// One line per pick (pick 1 first), one character per warp thread (thread 1
// first): "X" where the warp is on top, "." where the weft is. Woven a band
// of picks at a time, so the largest draft needs no more than one band.
void write_drawdown_text(const draft::Draft& draft, std::ostream& out);
std::string drawdown_text(const draft::Draft& draft);

DraftResult draw_draft(const draft::Draft& draft, DraftFormat format, const DraftOptions& options,
                       std::ostream& out);
inline DraftResult draw_draft(const draft::Draft& draft, DraftFormat format, std::ostream& out) {
  return draw_draft(draft, format, {}, out);
}

}  // namespace volan::tools
