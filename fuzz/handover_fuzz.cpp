// Reading a handover record, which a program is started with and anyone can
// set by hand. A record is taken only with every field in its range; one
// taken reads back the same once written again.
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
  FUZZ_CHECK(!h->shown_valid || h->shown.width == 40 || h->shown.width == 80);
  FUZZ_CHECK(!h->saved_termios || restorable(h->original));
  FUZZ_CHECK(h->typed_ahead.size() <= longest_typed_ahead);
  std::string again = format_handover(*h);
  std::optional<Handover> back = parse_handover(again);
  FUZZ_CHECK(back);
  FUZZ_CHECK(format_handover(*back) == again);
  FUZZ_CHECK(back->screen.memory == s.memory);
  FUZZ_CHECK(back->typed_ahead == h->typed_ahead);
  return 0;
}
