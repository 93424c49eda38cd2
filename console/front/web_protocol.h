// The channel between a program of the suite and the web server that shows
// it in a browser: a stream of frames over an inherited descriptor (a socket
// pair the server makes), named by an environment variable so that it stays
// open across every program switch.
//
// A frame is a two-byte length (big-endian, 1 to longest_frame), then that
// many bytes: a message type and its body.
//   out (program to server): the screen as the colour text memory holds it,
//       sent only when it changed; the bell (a key a line has no room for).
//   in (server to program): one key or mouse press, as a `Key`.
// Every field is checked on the way in; a frame that is wrong in any way is
// refused, and the side that reads it ends the channel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/frontend.h"
#include "console/screen/screen.h"

namespace volan::web {

// The variable naming the descriptor (a number) in the programs' environment.
inline constexpr const char* channel_variable = "VOLAN_WEB";

enum class Message : std::uint8_t { screen = 'S', bell = 'B', key = 'K' };

// The screen as shown: 25 rows of `width` cells, each a character (code
// page 437) and an attribute byte, as the memory holds them from offset 0.
struct ScreenFrame {
  int width = 80;        // 40 or 80
  bool blinking = true;  // attribute bit 7 blinks (else: bright background)
  bool cursor_shown = true;
  int row = 0, column = 0;  // the cursor, from 0
  std::string cells;        // 2 * width * 25 bytes
  bool operator==(const ScreenFrame&) const = default;
};

// Header (type, width, flags, row, column) and the cells of 80 columns.
inline constexpr std::size_t screen_header = 5;
inline constexpr std::size_t longest_frame = screen_header + 2 * 80 * screen_rows;
inline constexpr std::size_t key_body = 6;

ScreenFrame screen_frame(const Screen& screen);

// Whole frames, the length in front.
std::string encode_screen(const ScreenFrame& frame);
std::string encode_key(const Key& key);
std::string encode_bell();

// The message of a payload (the bytes after the length), or nullopt.
std::optional<ScreenFrame> decode_screen(std::string_view payload);
std::optional<Key> decode_key(std::string_view payload);
bool is_bell(std::string_view payload);

// Whether a key may travel the channel: the keys a keyboard and a mouse
// make (no end of input, no Ctrl-Z), each field in its range and unused
// fields zero.
bool sendable(const Key& key);

// Cuts a byte stream into payloads. feed() takes bytes as they come;
// next() hands out whole payloads in order.
class FrameReader {
 public:
  enum class Result { payload, more, bad };
  void feed(std::string_view bytes) { buffer_.append(bytes); }
  // payload: `out` holds the next one; more: none whole yet; bad: a length
  // of 0 or above longest_frame (the stream cannot be trusted after it).
  Result next(std::string& out);
  std::size_t buffered() const { return buffer_.size() - start_; }

 private:
  std::string buffer_;
  std::size_t start_ = 0;
};

}  // namespace volan::web
