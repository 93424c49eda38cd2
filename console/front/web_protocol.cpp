#include "console/front/web_protocol.h"

#include <algorithm>
#include <array>

namespace volan::web {

namespace {

// The kinds of key on the wire, by number; the order is the protocol's own,
// so that Key may grow without changing what the page sends.
constexpr std::array<Key::Kind, 20> wire_kinds = {
    Key::character, Key::backspace, Key::enter,  Key::ctrl_d,   Key::interrupt,
    Key::page_up,   Key::page_down, Key::escape, Key::tab,      Key::back_tab,
    Key::up,        Key::down,      Key::left,   Key::right,    Key::home,
    Key::end,       Key::insert,    Key::del,    Key::function, Key::mouse};

constexpr std::array<Key::Mouse, 5> wire_buttons = {Key::Mouse::left, Key::Mouse::middle,
                                                    Key::Mouse::right, Key::Mouse::wheel_up,
                                                    Key::Mouse::wheel_down};

int wire_kind(Key::Kind kind) {
  auto it = std::find(wire_kinds.begin(), wire_kinds.end(), kind);
  return it == wire_kinds.end() ? -1 : static_cast<int>(it - wire_kinds.begin());
}

int wire_button(Key::Mouse button) {
  auto it = std::find(wire_buttons.begin(), wire_buttons.end(), button);
  return it == wire_buttons.end() ? -1 : static_cast<int>(it - wire_buttons.begin()) + 1;
}

std::string framed(std::string payload) {
  std::string out;
  out.reserve(payload.size() + 2);
  out.push_back(static_cast<char>(payload.size() >> 8));
  out.push_back(static_cast<char>(payload.size() & 0xff));
  out += payload;
  return out;
}

std::uint8_t byte(std::string_view s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

}  // namespace

ScreenFrame screen_frame(const Screen& screen) {
  ScreenFrame f;
  f.width = screen.width;
  f.blinking = screen.blinking;
  f.cursor_shown = screen.cursor_shown;
  f.row = screen.row;
  f.column = screen.column;
  f.cells.assign(reinterpret_cast<const char*>(screen.memory.data()),
                 static_cast<std::size_t>(2 * screen.width * screen_rows));
  return f;
}

std::string encode_screen(const ScreenFrame& f) {
  std::string p;
  p.push_back(static_cast<char>(Message::screen));
  p.push_back(static_cast<char>(f.width));
  p.push_back(static_cast<char>((f.blinking ? 1 : 0) | (f.cursor_shown ? 2 : 0)));
  p.push_back(static_cast<char>(f.row));
  p.push_back(static_cast<char>(f.column));
  p += f.cells;
  return framed(std::move(p));
}

bool sendable(const Key& k) {
  int kind = wire_kind(k.kind);
  if (kind < 0) return false;
  if (k.kind != Key::character && k.ch != 0) return false;
  if (k.kind == Key::function ? k.number < 1 || k.number > 10 : k.number != 0) return false;
  if (k.kind == Key::mouse)
    return wire_button(k.button) > 0 && k.row >= 1 && k.row <= screen_rows && k.column >= 1 &&
           k.column <= 80;
  return k.button == Key::Mouse::none && k.row == 0 && k.column == 0;
}

std::string encode_key(const Key& k) {
  std::string p;
  p.push_back(static_cast<char>(Message::key));
  p.push_back(static_cast<char>(wire_kind(k.kind)));
  p.push_back(static_cast<char>(k.ch));
  p.push_back(static_cast<char>(k.number));
  p.push_back(static_cast<char>(k.kind == Key::mouse ? wire_button(k.button) : 0));
  p.push_back(static_cast<char>(k.row));
  p.push_back(static_cast<char>(k.column));
  return framed(std::move(p));
}

std::optional<ScreenFrame> decode_screen(std::string_view p) {
  if (p.size() < screen_header || byte(p, 0) != static_cast<std::uint8_t>(Message::screen))
    return std::nullopt;
  ScreenFrame f;
  f.width = byte(p, 1);
  int flags = byte(p, 2);
  f.row = byte(p, 3);
  f.column = byte(p, 4);
  if ((f.width != 40 && f.width != 80) || flags > 3 || f.row >= screen_rows ||
      f.column >= f.width || p.size() != screen_header + 2 * f.width * screen_rows)
    return std::nullopt;
  f.blinking = flags & 1;
  f.cursor_shown = flags & 2;
  f.cells = std::string(p.substr(screen_header));
  return f;
}

std::string encode_bell() { return framed(std::string(1, static_cast<char>(Message::bell))); }

bool is_bell(std::string_view p) {
  return p.size() == 1 && byte(p, 0) == static_cast<std::uint8_t>(Message::bell);
}

std::optional<Key> decode_key(std::string_view p) {
  if (p.size() != 1 + key_body || byte(p, 0) != static_cast<std::uint8_t>(Message::key))
    return std::nullopt;
  int kind = byte(p, 1);
  int button = byte(p, 4);
  if (kind >= static_cast<int>(wire_kinds.size()) || button > static_cast<int>(wire_buttons.size()))
    return std::nullopt;
  Key k{wire_kinds[kind]};
  k.ch = byte(p, 2);
  k.number = byte(p, 3);
  if (button > 0) k.button = wire_buttons[button - 1];
  k.row = byte(p, 5);
  k.column = byte(p, 6);
  // A button on a key that is not the mouse's has no meaning.
  if (button > 0 && k.kind != Key::mouse) return std::nullopt;
  if (!sendable(k)) return std::nullopt;
  return k;
}

FrameReader::Result FrameReader::next(std::string& out) {
  if (buffered() < 2) return Result::more;
  std::size_t n = byte(buffer_, start_) << 8 | byte(buffer_, start_ + 1);
  if (n == 0 || n > longest_frame) return Result::bad;
  if (buffered() < 2 + n) return Result::more;
  out.assign(buffer_, start_ + 2, n);
  start_ += 2 + n;
  // Whatever is read stays bounded: the consumed front is dropped once it
  // outweighs what is left.
  if (start_ > buffer_.size() / 2) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  return Result::payload;
}

}  // namespace volan::web
