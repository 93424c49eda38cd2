// Reading a handover record, which a program is started with and anyone can
// set by hand. A record is taken only with every field in its range (a cell
// screen shown within its bounds, filled exactly); one taken reads back the
// same once written again.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "console/front/handover.h"
#include "fuzz/check.h"

using namespace volan;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::optional<Handover> h = parse_handover(fuzz::as_text(data, size));
  if (!h) return 0;
  const Screen& s = h->screen;
  FUZZ_CHECK(s.width == 40 || s.width == 80);
  FUZZ_CHECK(s.row >= 0 && s.row < screen_rows);
  FUZZ_CHECK(s.column >= 0 && s.column < s.width);
  const Screen* shown = h->shown_screen();
  FUZZ_CHECK(!shown || shown->width == 40 || shown->width == 80);
  if (h->shown_cells) {
    CellSize size = h->shown_cells->size();
    FUZZ_CHECK(bounded(size) == size);
    FUZZ_CHECK(h->shown_cells->all_cells().size() ==
               static_cast<std::size_t>(size.columns) * size.rows);
  }
  FUZZ_CHECK(!h->saved_termios || restorable(h->original));
  FUZZ_CHECK(h->typed_ahead.size() <= longest_typed_ahead);
  std::string again = format_handover(*h);
  std::optional<Handover> back = parse_handover(again);
  FUZZ_CHECK(back);
  FUZZ_CHECK(format_handover(*back) == again);
  FUZZ_CHECK(back->screen.memory == s.memory);
  FUZZ_CHECK(!back->shown_screen() == !shown);
  if (shown) FUZZ_CHECK(back->shown_screen()->memory == shown->memory);
  FUZZ_CHECK(back->typed_ahead == h->typed_ahead);
  FUZZ_CHECK(back->shown_cells.has_value() == h->shown_cells.has_value());
  if (h->shown_cells)
    FUZZ_CHECK(std::equal(back->shown_cells->all_cells().begin(),
                          back->shown_cells->all_cells().end(), h->shown_cells->all_cells().begin(),
                          h->shown_cells->all_cells().end()));
  return 0;
}
