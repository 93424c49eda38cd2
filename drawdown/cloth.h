// The drawdown on the screen: a window of 80 warp threads by 20 picks (weft
// threads) on the cloth a draft weaves, each crossing shown as a full block
// in the colour of the thread on top there. Plain functions, no console.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/screen/screen.h"
#include "draft/draft.h"

namespace volan::drawdown {

inline constexpr int window_threads = 80;
inline constexpr int window_picks = 20;
inline constexpr int plain_warp_colour = 15;  // white
inline constexpr int plain_weft_colour = 1;   // blue
inline constexpr std::uint8_t text_attribute = 0x07;

// The display's sixteen colours, as 0xRRGGBB.
extern const std::array<std::uint32_t, 16> display_colours;

// The nearest of the sixteen by squared RGB distance; a tie goes to the lower
// number.
int nearest_colour(draft::Rgb rgb);

// The display colour of every warp thread and every pick. A draft without
// colours, or whose threads would all show one and the same colour, shows
// the warp white and the weft blue, so the weave can be seen at all.
struct ThreadColours {
  std::vector<std::uint8_t> warp, weft;
};
ThreadColours thread_colours(const draft::Draft& draft);

// The first thread and the first pick in the window, from 0.
struct Position {
  int thread = 0, pick = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

enum class Move { right, left, down, up };
// A whole window on or back; a move past an end stays where it is.
Position moved(Position at, Move move, int threads, int picks);

// One screen cell: the character and its attribute (background << 4 | foreground).
struct Cell {
  std::uint8_t ch = blank;
  std::uint8_t attr = text_attribute;
  friend bool operator==(const Cell&, const Cell&) = default;
};
using Window = std::array<std::array<Cell, window_threads>, window_picks>;

// The window's cells; only the crossings inside it are woven. Cells beyond
// the last thread or pick are blank.
Window window_cells(const draft::Draft& draft, const ThreadColours& colours, Position at);

// A stretch of one row whose cells must be written: they differ from what
// the screen shows and share one attribute.
struct CellRun {
  int row = 0, column = 0;  // from 0
  std::uint8_t attr = text_attribute;
  std::string text;
};
// What to write where rows 1 to 20 show `shown` so that they show `wanted`.
std::vector<CellRun> changed_runs(const Window& shown, const Window& wanted);

// "WARP 1-80 OF 400  PICKS 1-20 OF 300  8 HARNESSES, 10 TREADLES"
std::string status_line(const draft::Draft& draft, Position at);
// "8 HARNESSES, 10 TREADLES", or "8 HARNESSES, LIFTPLAN"
std::string loom_text(const draft::Draft& draft);
// "1 PICK", "300 PICKS"
std::string count_text(int n, const std::string& one, const std::string& many);

}  // namespace volan::drawdown
