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

enum Flags : std::uint8_t { blinking = 1, cursor_shown = 2, whole = 4, typing = 8 };

int wire_kind(Key::Kind kind) {
  auto it = std::find(wire_kinds.begin(), wire_kinds.end(), kind);
  return it == wire_kinds.end() ? -1 : static_cast<int>(it - wire_kinds.begin());
}

int wire_button(Key::Mouse button) {
  auto it = std::find(wire_buttons.begin(), wire_buttons.end(), button);
  return it == wire_buttons.end() ? -1 : static_cast<int>(it - wire_buttons.begin()) + 1;
}

std::uint8_t byte(std::string_view s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }
int two(std::string_view s, std::size_t i) { return byte(s, i) << 8 | byte(s, i + 1); }
void put_two(std::string& s, int v) {
  s.push_back(static_cast<char>(v >> 8 & 0xff));
  s.push_back(static_cast<char>(v & 0xff));
}

bool sound_size(ScreenFrame::Kind kind, int columns, int rows) {
  if (kind == ScreenFrame::text) return (columns == 40 || columns == 80) && rows == screen_rows;
  return columns >= min_cell_size.columns && columns <= max_cell_size.columns &&
         rows >= min_cell_size.rows && rows <= max_cell_size.rows;
}

// The key body after the type byte.
void put_key(std::string& p, const Key& k) {
  p.push_back(static_cast<char>(wire_kind(k.kind)));
  p.push_back(static_cast<char>(k.ch));
  p.push_back(static_cast<char>(k.number));
  p.push_back(static_cast<char>(k.kind == Key::mouse ? wire_button(k.button) : 0));
  put_two(p, k.row);
  put_two(p, k.column);
}

std::optional<Key> take_key(std::string_view b) {
  int kind = byte(b, 0);
  int button = byte(b, 3);
  if (kind >= static_cast<int>(wire_kinds.size()) || button > static_cast<int>(wire_buttons.size()))
    return std::nullopt;
  Key k{wire_kinds[kind]};
  k.ch = byte(b, 1);
  k.number = byte(b, 2);
  if (button > 0) k.button = wire_buttons[button - 1];
  k.row = two(b, 4);
  k.column = two(b, 6);
  // A button on a key that is not the mouse's has no meaning.
  if (button > 0 && k.kind != Key::mouse) return std::nullopt;
  if (!sendable(k)) return std::nullopt;
  return k;
}

std::string header(const ScreenFrame& f, bool is_whole) {
  std::string p;
  p.push_back(static_cast<char>(Message::screen));
  p.push_back(static_cast<char>(f.kind));
  put_two(p, f.columns);
  put_two(p, f.rows);
  p.push_back(static_cast<char>((f.blinking ? blinking : 0) | (f.cursor_shown ? cursor_shown : 0) |
                                (is_whole ? whole : 0) | (f.typing ? typing : 0)));
  put_two(p, f.row);
  put_two(p, f.column);
  return p;
}

void put_run(std::string& p, const ScreenFrame& f, int row, int column, int count) {
  put_two(p, row);
  put_two(p, column);
  put_two(p, count);
  std::size_t cell = f.cell_bytes();
  p.append(f.data, (static_cast<std::size_t>(row) * f.columns + column) * cell, count * cell);
}

}  // namespace

ScreenFrame screen_frame(const Screen& screen, bool typing) {
  ScreenFrame f;
  f.columns = screen.width;
  f.blinking = screen.blinking;
  f.cursor_shown = screen.cursor_shown;
  f.typing = typing;
  f.row = screen.row;
  f.column = screen.column;
  f.data.assign(reinterpret_cast<const char*>(screen.memory.data()),
                static_cast<std::size_t>(2 * screen.width * screen_rows));
  return f;
}

ScreenFrame screen_frame(const CellScreen& cells, bool typing) {
  ScreenFrame f;
  f.kind = ScreenFrame::cells;
  f.columns = cells.columns();
  f.rows = cells.rows();
  f.blinking = false;
  f.cursor_shown = cells.cursor_shown;
  f.typing = typing;
  f.row = cells.row();
  f.column = cells.column();
  f.data.resize(7 * static_cast<std::size_t>(f.columns) * f.rows);
  char* out = f.data.data();
  for (int r = 0; r < f.rows; ++r) {
    const Cell* row = cells.row_cells(r);
    for (int c = 0; c < f.columns; ++c) {
      const Cell& cell = row[c];
      *out++ = static_cast<char>(cell.ch);
      *out++ = static_cast<char>(cell.fg.r);
      *out++ = static_cast<char>(cell.fg.g);
      *out++ = static_cast<char>(cell.fg.b);
      *out++ = static_cast<char>(cell.bg.r);
      *out++ = static_cast<char>(cell.bg.g);
      *out++ = static_cast<char>(cell.bg.b);
    }
  }
  return f;
}

std::string whole_payload(const ScreenFrame& f) {
  std::string p = header(f, true);
  p.reserve(update_header + f.rows * run_header + f.data.size());
  for (int r = 0; r < f.rows; ++r) put_run(p, f, r, 0, f.columns);
  return p;
}

std::string encode_update(const ScreenFrame* shown, const ScreenFrame& now, bool even_unchanged) {
  if (!shown || shown->kind != now.kind || shown->columns != now.columns || shown->rows != now.rows)
    return framed(whole_payload(now));
  if (*shown == now && !even_unchanged) return "";
  std::string p = header(now, false);
  std::size_t cell = now.cell_bytes();
  // Runs of changed cells, a short gap of unchanged ones sent with them
  // where that costs less than a run's header.
  std::size_t gap_taken = run_header / cell;
  std::size_t whole_size = update_header + now.rows * run_header + now.data.size();
  auto same = [&](std::size_t at) {
    return std::equal(now.data.begin() + at * cell, now.data.begin() + (at + 1) * cell,
                      shown->data.begin() + at * cell);
  };
  for (int r = 0; r < now.rows; ++r) {
    std::size_t base = static_cast<std::size_t>(r) * now.columns;
    int c = 0;
    while (c < now.columns) {
      if (same(base + c)) {
        ++c;
        continue;
      }
      int start = c, end = c + 1;  // end: past the last changed cell of the run
      for (int look = end; look < now.columns; ++look) {
        if (same(base + look)) {
          if (static_cast<std::size_t>(look - end + 1) > gap_taken) break;
          continue;
        }
        end = look + 1;
      }
      put_run(p, now, r, start, end - start);
      c = end;
      // Past the whole screen's size the runs save nothing.
      if (p.size() >= whole_size) return framed(whole_payload(now));
    }
  }
  return framed(p);
}

bool is_update(std::string_view p) {
  return !p.empty() && byte(p, 0) == static_cast<std::uint8_t>(Message::screen);
}

bool apply_update(std::string_view p, std::optional<ScreenFrame>& screen) {
  if (p.size() < update_header || !is_update(p) || byte(p, 1) > ScreenFrame::cells) return false;
  ScreenFrame f;
  f.kind = static_cast<ScreenFrame::Kind>(byte(p, 1));
  f.columns = two(p, 2);
  f.rows = two(p, 4);
  int flags = byte(p, 6);
  f.row = two(p, 7);
  f.column = two(p, 9);
  if (!sound_size(f.kind, f.columns, f.rows) || flags > 15 || f.row >= f.rows ||
      f.column >= f.columns || (f.kind == ScreenFrame::cells && (flags & blinking)))
    return false;
  f.blinking = flags & blinking;
  f.cursor_shown = flags & cursor_shown;
  f.typing = flags & typing;
  bool is_whole = flags & whole;
  if (!is_whole &&
      (!screen || screen->kind != f.kind || screen->columns != f.columns || screen->rows != f.rows))
    return false;
  std::size_t cell = f.cell_bytes();
  std::size_t cells = static_cast<std::size_t>(f.columns) * f.rows;
  if (is_whole)
    f.data.assign(cells * cell, '\0');
  else
    f.data = screen->data;
  // The runs in order, none overlapping the one before, each within its row.
  std::size_t at = update_header, next_free = 0, covered = 0;
  while (at < p.size()) {
    if (p.size() - at < run_header) return false;
    int row = two(p, at), column = two(p, at + 2), count = two(p, at + 4);
    at += run_header;
    if (row >= f.rows || count < 1 || column + count > f.columns) return false;
    std::size_t start = static_cast<std::size_t>(row) * f.columns + column;
    if (start < next_free || p.size() - at < count * cell) return false;
    std::copy_n(p.begin() + at, count * cell, f.data.begin() + start * cell);
    at += count * cell;
    next_free = start + count;
    covered += count;
  }
  if (is_whole && covered != cells) return false;
  screen = std::move(f);
  return true;
}

std::string framed(std::string_view payload) {
  std::string out;
  out.reserve(payload.size() + length_bytes);
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>(payload.size() >> shift & 0xff));
  out += payload;
  return out;
}

bool sendable(const Key& k) {
  int kind = wire_kind(k.kind);
  if (kind < 0) return false;
  if (k.kind != Key::character && k.ch != 0) return false;
  if (k.kind == Key::function ? k.number < 1 || k.number > 10 : k.number != 0) return false;
  if (k.kind == Key::mouse)
    return wire_button(k.button) > 0 && k.row >= 1 && k.row <= max_cell_size.rows &&
           k.column >= 1 && k.column <= max_cell_size.columns;
  return k.button == Key::Mouse::none && k.row == 0 && k.column == 0;
}

bool sendable(const std::vector<OfferedKey>& keys) {
  if (keys.size() > most_offered) return false;
  for (const OfferedKey& k : keys) {
    if (k.label.empty() || k.label.size() > longest_label || !sendable(k.key) ||
        k.key.kind == Key::mouse)
      return false;
    for (char c : k.label)
      if (c < 0x20 || c > 0x7e) return false;
  }
  return true;
}

std::string encode_key(const Key& k) {
  std::string p(1, static_cast<char>(Message::key));
  put_key(p, k);
  return framed(p);
}

std::optional<Key> decode_key(std::string_view p) {
  if (p.size() != 1 + key_body || byte(p, 0) != static_cast<std::uint8_t>(Message::key))
    return std::nullopt;
  return take_key(p.substr(1));
}

std::string encode_offer(const std::vector<OfferedKey>& keys) {
  std::string p(1, static_cast<char>(Message::offer));
  p.push_back(static_cast<char>(keys.size()));
  for (const OfferedKey& k : keys) {
    p.push_back(static_cast<char>(k.label.size()));
    p += k.label;
    put_key(p, k.key);
  }
  return framed(p);
}

std::optional<std::vector<OfferedKey>> decode_offer(std::string_view p) {
  if (p.size() < 2 || byte(p, 0) != static_cast<std::uint8_t>(Message::offer)) return std::nullopt;
  std::size_t count = byte(p, 1), at = 2;
  std::vector<OfferedKey> keys;
  for (std::size_t i = 0; i < count && i <= most_offered; ++i) {
    if (at >= p.size()) return std::nullopt;
    std::size_t n = byte(p, at++);
    if (p.size() - at < n + key_body) return std::nullopt;
    OfferedKey k{std::string(p.substr(at, n)), {Key::character}};
    std::optional<Key> key = take_key(p.substr(at + n, key_body));
    if (!key) return std::nullopt;
    k.key = *key;
    keys.push_back(std::move(k));
    at += n + key_body;
  }
  if (at != p.size() || !sendable(keys)) return std::nullopt;
  return keys;
}

std::string encode_size(CellSize size) {
  std::string p(1, static_cast<char>(Message::size));
  put_two(p, size.columns);
  put_two(p, size.rows);
  return framed(p);
}

std::optional<CellSize> decode_size(std::string_view p) {
  if (p.size() != 1 + size_body || byte(p, 0) != static_cast<std::uint8_t>(Message::size))
    return std::nullopt;
  CellSize s{two(p, 1), two(p, 3)};
  if (!sound_size(ScreenFrame::cells, s.columns, s.rows)) return std::nullopt;
  return s;
}

std::string encode_bell() { return framed(std::string(1, static_cast<char>(Message::bell))); }

bool is_bell(std::string_view p) {
  return p.size() == 1 && byte(p, 0) == static_cast<std::uint8_t>(Message::bell);
}

FrameReader::Result FrameReader::next(std::string& out) {
  if (buffered() < length_bytes) return Result::more;
  std::size_t n = 0;
  for (std::size_t i = 0; i < length_bytes; ++i) n = n << 8 | byte(buffer_, start_ + i);
  if (n == 0 || n > longest_) return Result::bad;
  if (buffered() < length_bytes + n) return Result::more;
  out.assign(buffer_, start_ + length_bytes, n);
  start_ += length_bytes + n;
  // Whatever is read stays bounded: the consumed front is dropped once it
  // outweighs what is left.
  if (start_ > buffer_.size() / 2) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  return Result::payload;
}

}  // namespace volan::web
