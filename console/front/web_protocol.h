// The channel between a program of the suite and the web server that shows
// it in a browser: a stream of frames over an inherited descriptor (a socket
// pair the server makes), named by an environment variable so that it stays
// open across every program switch.
//
// A frame is a four-byte length (big-endian, 1 to longest_frame), then that
// many bytes: a message type and its body.
//   out (program to server): a screen update, sent only when the screen
//       changed: the cells that changed since the update before, or the
//       whole screen; the bell (a key a line has no room for); the keys the
//       program offers as buttons.
//   in (server to program): one key or mouse press, as a `Key`; the
//       window's size in cells.
// Every field is checked on the way in; a frame that is wrong in any way is
// refused, and the side that reads it ends the channel. The server passes
// the same payloads on to the page, which reads them alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/frontend.h"
#include "console/screen/cells.h"
#include "console/screen/screen.h"

namespace volan::web {

// The variable naming the descriptor (a number) in the programs' environment.
inline constexpr const char* channel_variable = "VOLAN_WEB";

enum class Message : std::uint8_t {
  screen = 'S',
  bell = 'B',
  offer = 'O',
  key = 'K',
  size = 'Z',
};

// A screen as shown: the colour text memory (25 rows of 40 or 80 cells, two
// bytes a cell: the character in code page 437 and the attribute) or the
// cell screen (its size, seven bytes a cell: the character, the foreground's
// red, green and blue, the background's), row by row from the top-left.
struct ScreenFrame {
  enum Kind : std::uint8_t { text = 0, cells = 1 } kind = text;
  int columns = 80, rows = screen_rows;
  bool blinking = true;  // text: attribute bit 7 blinks (else: bright background)
  bool cursor_shown = true;
  // A typed line is being read: a page may type a file's name into it.
  bool typing = false;
  int row = 0, column = 0;  // the cursor, from 0
  std::string data;         // cell_bytes() * columns * rows bytes
  std::size_t cell_bytes() const { return kind == text ? 2 : 7; }
  bool operator==(const ScreenFrame&) const = default;
};

ScreenFrame screen_frame(const Screen& screen, bool typing = false);
ScreenFrame screen_frame(const CellScreen& cells, bool typing = false);

// An update's header: type, kind, columns (2), rows (2), flags, the
// cursor's row (2) and column (2). Each run of cells after it: row (2),
// column (2), count (2), then the cells.
inline constexpr std::size_t update_header = 11;
inline constexpr std::size_t run_header = 6;
inline constexpr std::size_t longest_screen =
    update_header + run_header * max_cell_size.rows +
    7 * std::size_t(max_cell_size.columns) * std::size_t(max_cell_size.rows);
// An offer: at most this many keys, each label 1 to longest_label printable
// ASCII characters.
inline constexpr std::size_t most_offered = 16;
inline constexpr std::size_t longest_label = 16;
inline constexpr std::size_t key_body = 8;   // kind, character, number, button, row (2), column (2)
inline constexpr std::size_t size_body = 4;  // columns (2), rows (2)
inline constexpr std::size_t longest_frame = longest_screen;
// What the server sends a program: a key or a size, no more.
inline constexpr std::size_t longest_incoming = 1 + key_body;
inline constexpr std::size_t length_bytes = 4;

// The update (a whole frame, the length in front) that turns what the page
// shows, `shown` (null: nothing known), into `now`: only the runs of cells
// that differ where both are the same kind and size, else the whole screen;
// "" when nothing differs (unless `even_unchanged`: then an update of no
// cells). An update never exceeds the whole screen's.
std::string encode_update(const ScreenFrame* shown, const ScreenFrame& now,
                          bool even_unchanged = false);
// The whole screen as one update's payload (no length), for a page that
// joins or has fallen behind.
std::string whole_payload(const ScreenFrame& now);
// Applies an update's payload to `screen` (nullopt: nothing yet, which only
// a whole update may follow); false, and `screen` unchanged, when the
// payload is not a sound update of it.
bool apply_update(std::string_view payload, std::optional<ScreenFrame>& screen);
bool is_update(std::string_view payload);

std::string encode_key(const Key& key);
std::string encode_bell();
std::string encode_offer(const std::vector<OfferedKey>& keys);
std::string encode_size(CellSize size);

// The message of a payload (the bytes after the length), or nullopt.
std::optional<Key> decode_key(std::string_view payload);
std::optional<std::vector<OfferedKey>> decode_offer(std::string_view payload);
std::optional<CellSize> decode_size(std::string_view payload);
bool is_bell(std::string_view payload);

// Whether a key may travel the channel: the keys a keyboard and a mouse
// make (no end of input, no Ctrl-Z, no resize), each field in its range
// (a press within the largest cell screen) and unused fields zero.
bool sendable(const Key& key);
// Whether an offer may: a few keys, each sendable, with a short printable label.
bool sendable(const std::vector<OfferedKey>& keys);

// A payload with its length in front.
std::string framed(std::string_view payload);

// Cuts a byte stream into payloads. feed() takes bytes as they come;
// next() hands out whole payloads in order.
class FrameReader {
 public:
  enum class Result { payload, more, bad };
  explicit FrameReader(std::size_t longest = longest_frame) : longest_(longest) {}
  void feed(std::string_view bytes) { buffer_.append(bytes); }
  // payload: `out` holds the next one; more: none whole yet; bad: a length
  // of 0 or above the longest (the stream cannot be trusted after it).
  Result next(std::string& out);
  std::size_t buffered() const { return buffer_.size() - start_; }

 private:
  std::size_t longest_;
  std::string buffer_;
  std::size_t start_ = 0;
};

}  // namespace volan::web
