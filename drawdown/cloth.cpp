/*
 * Turns a draft into what the screen shows of its cloth. thread_colours first maps the threads to
 * 16 display colours; window_cells then weaves just the part at a Position and takes its cell
 * colours from that result, and changed_runs compares two windows to find the cells that differ.
 * moved and status_line work on the same Position, which counts threads and picks from 0.
 */
#include "drawdown/cloth.h"

#include <algorithm>
#include <set>

namespace volan::drawdown {

const std::array<std::uint32_t, 16> display_colours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Takes the least squared distance in red, green and blue; on a tie the lower index stays. 200,0,0
// is 900 from entry 4 and 8125 from entry 6, so it gives 4.
int nearest_colour(draft::Rgb rgb) {
  int best = 0;
  long best_distance = -1;
  for (int i = 0; i < 16; ++i) {
    std::uint32_t c = display_colours[i];
    long dr = rgb.r - static_cast<long>(c >> 16 & 0xFF);
    long dg = rgb.g - static_cast<long>(c >> 8 & 0xFF);
    long db = rgb.b - static_cast<long>(c & 0xFF);
    long d = dr * dr + dg * dg + db * db;
    if (best_distance < 0 || d < best_distance) best = i, best_distance = d;
  }
  return best;
}

ThreadColours thread_colours(const draft::Draft& draft) {
  auto shown = [](const std::vector<draft::Rgb>& rgb, int count, int plain) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(count),
                                  static_cast<std::uint8_t>(plain));
    for (int i = 0; i < count && i < static_cast<int>(rgb.size()); ++i)
      out[i] = static_cast<std::uint8_t>(nearest_colour(rgb[i]));
    return out;
  };
  ThreadColours colours{shown(draft.warp_colours, draft.threads(), plain_warp_colour),
                        shown(draft.weft_colours, draft.pick_count(), plain_weft_colour)};
  std::set<std::uint8_t> used(colours.warp.begin(), colours.warp.end());
  used.insert(colours.weft.begin(), colours.weft.end());
  // Counted after the mapping, since different colours can land on one display colour: 200,0,0 and
  // 170,0,0 both give 4. With a single colour in warp and weft the weave could not be seen, so the
  // plain colours replace both.
  if (used.size() <= 1) {
    std::fill(colours.warp.begin(), colours.warp.end(), plain_warp_colour);
    std::fill(colours.weft.begin(), colours.weft.end(), plain_weft_colour);
  }
  return colours;
}

Position moved(Position at, Move move, int threads, int picks) {
  switch (move) {
    case Move::right:
      // Moves only if a thread lies beyond the window: with a window of 80, thread 80 of 160 stays
      // where it is.
      if (at.thread + window_threads < threads) at.thread += window_threads;
      break;
    case Move::left:
      if (at.thread > 0) at.thread = std::max(0, at.thread - window_threads);
      break;
    case Move::down:
      if (at.pick + window_picks < picks) at.pick += window_picks;
      break;
    case Move::up:
      if (at.pick > 0) at.pick = std::max(0, at.pick - window_picks);
      break;
  }
  return at;
}

Window window_cells(const draft::Draft& draft, const ThreadColours& colours, Position at) {
  Window w{};
  draft::Drawdown dd = draft::weave(draft, at.pick, window_picks, at.thread, window_threads);
  for (int p = 0; p < dd.picks && p < window_picks; ++p) {
    for (int t = 0; t < dd.threads && t < window_threads; ++t) {
      // dd counts from the window's corner and the colours from the start of the cloth, so the
      // first thread and pick are added.
      std::uint8_t colour = dd.warp_on_top(p, t) ? colours.warp[dd.first_thread + t]
                                                 : colours.weft[dd.first_pick + p];
      w[p][t] = {full_block, colour};  // on background 0
    }
  }
  return w;
}

std::vector<CellRun> changed_runs(const Window& shown, const Window& wanted) {
  std::vector<CellRun> runs;
  for (int r = 0; r < window_picks; ++r) {
    CellRun* open = nullptr;  // the run the previous cell went into, if any
    for (int c = 0; c < window_threads; ++c) {
      const Cell& want = wanted[r][c];
      if (shown[r][c] == want) {
        open = nullptr;
        continue;
      }
      if (!open || open->attr != want.attr) {
        runs.push_back({r, c, want.attr, {}});
        // push_back may move the runs in memory, so open is set anew after each one and never
        // points to old storage.
        open = &runs.back();
      }
      open->text.push_back(static_cast<char>(want.ch));
    }
  }
  return runs;
}

// Zero takes the plural, as in 0 TREADLES.
std::string count_text(int n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string loom_text(const draft::Draft& draft) {
  return count_text(draft.harnesses, "HARNESS", "HARNESSES") + ", " +
         (draft.liftplan() ? std::string("LIFTPLAN")
                           : count_text(draft.treadles, "TREADLE", "TREADLES"));
}

namespace {

// "WARP 81-160 OF 400", "PICK 3 OF 3", "NO PICKS"
std::string shown_range(const std::string& one, const std::string& many, int first, int window,
                        int total) {
  if (total <= 0) return "NO " + many;
  // first counts from 0 and last is clipped to the total: first 80, a window of 80 and 100 threads
  // give 81-100.
  int last = std::min(total, first + window);
  std::string range = std::to_string(first + 1);
  if (last > first + 1) range += "-" + std::to_string(last);
  return (last == first + 1 ? one : many) + " " + range + " OF " + std::to_string(total);
}

}  // namespace

std::string status_line(const draft::Draft& draft, Position at) {
  return shown_range("WARP", "WARP", at.thread, window_threads, draft.threads()) + "  " +
         shown_range("PICK", "PICKS", at.pick, window_picks, draft.pick_count()) + "  " +
         loom_text(draft);
}

}  // namespace volan::drawdown
