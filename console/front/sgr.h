// Colours as a terminal is told them: the parameters of SGR (select graphic
// rendition). The display's sixteen colours have codes of their own (30 to
// 37 and 90 to 97 for the foreground, 40 to 47 and 100 to 107 for the
// background); any other colour is sent as 24-bit RGB to a terminal that
// takes it, else as the nearest of the 256-colour palette's cube and greys,
// else as the nearest of the sixteen.
#pragma once

#include <string>

#include "console/frontend.h"
#include "console/screen/cells.h"

namespace volan {

// The 256-colour palette's colour (16 to 255: the 6 x 6 x 6 cube and the 24
// greys) nearest to `rgb` by a distance weighted as the eye sees it (red
// and blue weighed by how red the two colours are, green the most).
int nearest_256(Rgb rgb);
// The RGB of the 256-colour palette's colour 16 to 255.
Rgb rgb_of_256(int index);

// The SGR code of one of the sixteen (0 to 15) as foreground or background.
int sgr_code(int colour, bool background);

// Appends the parameters that set `rgb` as the foreground or background
// in the colours the terminal shows.
void append_sgr_colour(std::string& out, Rgb rgb, bool background, ColourDepth depth);

}  // namespace volan
