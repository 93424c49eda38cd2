// Numbers large enough to read from the weaving bench: each digit five
// rows high and four columns wide (a column and a row of the pattern a cell
// at scale 1, a square of scale x scale cells above it), a column between
// digits. Plain code: the rows of cells, `true` where the digit is drawn.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace volan::weaving {

inline constexpr int big_height = 5;   // rows at scale 1
inline constexpr int big_advance = 5;  // columns a character takes at scale 1, gap included

// The characters' cells: digits, '/', '-' and blanks (anything else is a
// blank), `scale` times larger each way; rows of equal length.
std::vector<std::vector<bool>> big_cells(std::string_view text, int scale);
// The columns `text` takes at `scale` (the last gap left out).
int big_width(std::string_view text, int scale);

}  // namespace volan::weaving
