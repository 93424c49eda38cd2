// The analysis listings: the two counts and the four grids, on the screen
// (TREVANS) or on the printer (TREVALST).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/derive.h"
#include "console/console.h"

namespace volan::analysis {

// One grid as it is listed: its heading and its lines of cells, in order.
struct Block {
  std::string heading;
  std::vector<std::vector<std::uint8_t>> lines;
};

enum class Shed { as_derived, rising };

// Drawdown (top row first), threading and tie-up (last harness first, so
// harness 1 is the bottom line) and treadling (top row first).
std::vector<Block> listing_blocks(const Drawdown& drawdown, const Draft& draft, Shed shed);

// One block on the screen: each cell a number item, a blank after each
// line, and a carriage return that sets the block off from the next.
void screen_block(Console& con, const Block& block);

// The screen listing, with the rising-shed tie-up.
void list_on_screen(Console& con, const Drawdown& drawdown, const Draft& draft);

// The printer listing, with the tie-up as derived. A backspace after each
// cell lets the next cell's leading blank fall on this one's trailing blank,
// and the drawdown lines print emphasised and double-struck.
void list_on_printer(Console& con, const Drawdown& drawdown, const Draft& draft);

}  // namespace volan::analysis
