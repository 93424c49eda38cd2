// The web channel's frames, both ways: the keys and window sizes the server
// sends a program, and the screen updates, bells and offered keys a program
// sends the server and the page, cut from any stream of bytes. A message
// taken reads back the same once written again; an update taken leaves a
// sound screen, which the updates a program would send rebuild exactly; a
// bad length stops the stream; the reader never holds more than it was fed.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/front/web_protocol.h"
#include "fuzz/check.h"

using namespace volan;

namespace {

void check_sound(const web::ScreenFrame& s) {
  FUZZ_CHECK(s.kind == web::ScreenFrame::text || s.kind == web::ScreenFrame::cells);
  if (s.kind == web::ScreenFrame::text)
    FUZZ_CHECK((s.columns == 40 || s.columns == 80) && s.rows == screen_rows);
  else
    FUZZ_CHECK(s.columns >= min_cell_size.columns && s.columns <= max_cell_size.columns &&
               s.rows >= min_cell_size.rows && s.rows <= max_cell_size.rows && !s.blinking);
  FUZZ_CHECK(s.row >= 0 && s.row < s.rows && s.column >= 0 && s.column < s.columns);
  FUZZ_CHECK(s.data.size() == s.cell_bytes() * s.columns * s.rows);
}

// The update a program sends, as the page would take it.
void check_rebuilt(const std::optional<web::ScreenFrame>& from, const web::ScreenFrame& to) {
  std::string f = web::encode_update(from ? &*from : nullptr, to, true);
  FUZZ_CHECK(f.size() <= web::length_bytes + web::longest_frame);
  std::optional<web::ScreenFrame> page = from;
  FUZZ_CHECK(web::apply_update(std::string_view(f).substr(web::length_bytes), page));
  FUZZ_CHECK(page && *page == to);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes = fuzz::as_text(data, size);
  web::FrameReader reader;
  // Fed in two pieces, as a socket may cut them.
  std::size_t cut = size ? data[0] % (size + 1) : 0;
  reader.feed(bytes.substr(0, cut));
  reader.feed(bytes.substr(cut));
  std::string payload;
  std::size_t taken = 0;
  std::optional<web::ScreenFrame> screen;
  for (;;) {
    web::FrameReader::Result r = reader.next(payload);
    if (r != web::FrameReader::Result::payload) break;
    FUZZ_CHECK(!payload.empty() && payload.size() <= web::longest_frame);
    taken += web::length_bytes + payload.size();
    std::string frame = web::framed(payload);
    if (std::optional<Key> k = web::decode_key(payload)) {
      FUZZ_CHECK(web::sendable(*k));
      FUZZ_CHECK(web::encode_key(*k) == frame);
    }
    if (web::is_bell(payload)) FUZZ_CHECK(web::encode_bell() == frame);
    if (std::optional<std::vector<OfferedKey>> o = web::decode_offer(payload)) {
      FUZZ_CHECK(web::sendable(*o));
      FUZZ_CHECK(web::encode_offer(*o) == frame);
    }
    if (std::optional<CellSize> s = web::decode_size(payload)) {
      FUZZ_CHECK(bounded(*s) == *s);
      FUZZ_CHECK(web::encode_size(*s) == frame);
    }
    std::optional<web::ScreenFrame> before = screen;
    if (web::apply_update(payload, screen)) {
      check_sound(*screen);
      check_rebuilt(before, *screen);
      check_rebuilt(std::nullopt, *screen);
    } else {
      FUZZ_CHECK(screen == before);
    }
  }
  FUZZ_CHECK(taken + reader.buffered() == size);
  return 0;
}
