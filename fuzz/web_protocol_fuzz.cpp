// The web channel's frames, both ways: the keys the server sends a program
// and the screens a program sends the server, cut from any stream of bytes.
// A frame taken reads back the same once written again; a bad length stops
// the stream; the reader never holds more than it was fed.
#include <cstddef>
#include <cstdint>

#include "console/front/web_protocol.h"
#include "fuzz/check.h"

using namespace volan;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes = fuzz::as_text(data, size);
  web::FrameReader reader;
  // Fed in two pieces, as a socket may cut them.
  std::size_t cut = size ? data[0] % (size + 1) : 0;
  reader.feed(bytes.substr(0, cut));
  reader.feed(bytes.substr(cut));
  std::string payload;
  std::size_t taken = 0;
  for (;;) {
    web::FrameReader::Result r = reader.next(payload);
    if (r != web::FrameReader::Result::payload) break;
    FUZZ_CHECK(!payload.empty() && payload.size() <= web::longest_frame);
    taken += 2 + payload.size();
    std::string frame = std::string(bytes.substr(taken - 2 - payload.size(), 2)) + payload;
    if (std::optional<Key> k = web::decode_key(payload)) {
      FUZZ_CHECK(web::sendable(*k));
      FUZZ_CHECK(web::encode_key(*k) == frame);
    }
    if (web::is_bell(payload)) FUZZ_CHECK(web::encode_bell() == frame);
    if (std::optional<web::ScreenFrame> s = web::decode_screen(payload)) {
      FUZZ_CHECK(s->width == 40 || s->width == 80);
      FUZZ_CHECK(s->row < screen_rows && s->column < s->width);
      FUZZ_CHECK(s->cells.size() == static_cast<std::size_t>(2 * s->width * screen_rows));
      FUZZ_CHECK(web::encode_screen(*s) == frame);
    }
  }
  FUZZ_CHECK(taken + reader.buffered() == size);
  return 0;
}
