// A draft's PDF, set on pages of letter or A4 paper as a weaver prints it:
// each page headed by the draft's title and its counts, the draft's parts
// below with the thread numbers along the threading's side and the pick
// numbers beside the treadling, every heavy line's thread and pick counted.
// A draft too large for one page at a readable cell is cut into pages at a
// heavy line, a band of picks at a time, left to right; every page carries
// its threads' threading, the tie-up and its picks' treadling at the edges
// where a weaver reads them, and says which threads and picks it holds.
#pragma once

#include <ostream>

#include "draft/draft.h"
#include "tools/draft_layout.h"

namespace volan::tools {

// A cell, from one grid line to the next, in points: as large as fits on one
// page up to the largest, and the paged one where one page would need less.
inline constexpr double largest_page_cell = 12;  // 6 cells an inch
inline constexpr double paged_cell = 6;          // 12 cells an inch
// A draft of more pages is refused: no weaver prints them.
inline constexpr int most_draft_pages = 500;

struct PagePlan {
  double cell = 0;
  int threads_per_page = 0, picks_per_page = 0;
  int across = 0, down = 0;  // pages
  int pages() const { return across * down; }
};

PagePlan plan_pages(const draft::Draft& draft, const DraftOptions& options);

DraftResult print_draft_pdf(const draft::Draft& draft, const DraftOptions& options,
                            std::ostream& out);

}  // namespace volan::tools
