#include "console/front/handover.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "os/posix.h"

namespace volan {

namespace {

constexpr std::string_view magic = "VOH5";
// magic, 14 one-byte fields, the terminal settings; then the memory, and the
// memory shown if there is one and it differs, each as runs: a count of two
// bytes, 1 to 8192, and the cell's character and attribute for a run of
// equal cells; or, with the count's top bit set, the attribute and that many
// characters in it, for text. A screen of a few lines is well under a pipe's
// page to pass on and read, not 16 KiB; then
// the cell screen shown if there is one (its columns and rows, two bytes
// each, and runs of equal cells: a count of two bytes, the character, the
// foreground's and the background's red, green and blue); then the
// typed-ahead length and bytes.
constexpr std::size_t settings_size = 4 * 4 + 4 * 2 + 1 + NCCS;
constexpr std::size_t head_size = 4 + 14 + settings_size;
constexpr std::size_t cells = memory_size / 2;
constexpr std::size_t cell_run_size = 2 + 1 + 3 + 3;
constexpr std::size_t longest_record =
    head_size + 2 * 4 * cells + 4 + longest_shown_cells + 2 + longest_typed_ahead;

void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> 8 * i & 0xFF));
}

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  std::uint8_t u8() { return static_cast<std::uint8_t>(bytes_[at_++]); }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{u8()} << 8 * i;
    return v;
  }
  std::string_view take(std::size_t n) {
    std::string_view part = bytes_.substr(at_, n);
    at_ += n;
    return part;
  }
  std::size_t left() const { return bytes_.size() - at_; }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

bool is_flag(std::uint8_t v) { return v <= 1; }

using Memory = std::array<std::uint8_t, memory_size>;
constexpr std::size_t text_bit = 0x8000;
// Equal cells from this long on are a run of their own; shorter, they are
// cheaper as text.
constexpr std::size_t shortest_run = 6;

std::size_t equal_from(const Memory& memory, std::size_t i, std::size_t most) {
  std::size_t j = i + 1;
  while (j < cells && j - i < most && memory[2 * j] == memory[2 * i] &&
         memory[2 * j + 1] == memory[2 * i + 1])
    ++j;
  return j - i;
}

void put_cells(std::string& out, const Memory& memory) {
  for (std::size_t i = 0; i < cells;) {
    std::size_t run = equal_from(memory, i, cells);
    std::uint8_t attribute = memory[2 * i + 1];
    if (run >= shortest_run) {
      out.push_back(static_cast<char>(run & 0xFF));
      out.push_back(static_cast<char>(run >> 8));
      out.push_back(static_cast<char>(memory[2 * i]));
      out.push_back(static_cast<char>(attribute));
      i += run;
      continue;
    }
    std::size_t j = i;
    while (j < cells && memory[2 * j + 1] == attribute &&
           equal_from(memory, j, shortest_run) < shortest_run)
      ++j;
    std::size_t count = j - i;
    out.push_back(static_cast<char>(count & 0xFF));
    out.push_back(static_cast<char>((count | text_bit) >> 8));
    out.push_back(static_cast<char>(attribute));
    for (; i < j; ++i) out.push_back(static_cast<char>(memory[2 * i]));
  }
}

// Runs that fill the memory exactly; false for a run of none, a run past
// the end, or a record that ends first.
bool take_cells(Reader& in, Memory& memory) {
  for (std::size_t i = 0; i < cells;) {
    if (in.left() < 4) return false;
    std::size_t run = in.u8();
    run |= std::size_t{in.u8()} << 8;
    bool text = run & text_bit;
    run &= ~text_bit;
    if (run == 0 || run > cells - i) return false;
    if (text) {
      std::uint8_t attribute = in.u8();
      if (in.left() < run) return false;
      std::string_view chars = in.take(run);
      for (char ch : chars) {
        memory[2 * i] = static_cast<std::uint8_t>(ch);
        memory[2 * i + 1] = attribute;
        ++i;
      }
      continue;
    }
    std::uint8_t ch = in.u8(), attribute = in.u8();
    for (std::size_t end = i + run; i < end; ++i) {
      memory[2 * i] = ch;
      memory[2 * i + 1] = attribute;
    }
  }
  return true;
}
bool is_width(std::uint8_t v) { return v == 40 || v == 80; }

void put16(std::string& out, std::size_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8 & 0xFF));
}

// The cell screen as runs of equal cells; empty when they would take more
// than longest_shown_cells.
std::string cell_runs(const CellScreen& screen) {
  std::string out;
  put16(out, static_cast<std::size_t>(screen.columns()));
  put16(out, static_cast<std::size_t>(screen.rows()));
  std::span<const Cell> all = screen.all_cells();
  std::size_t total = all.size();
  for (std::size_t i = 0; i < total;) {
    std::size_t j = i + 1;
    while (j < total && j - i < 0xFFFF && all[j] == all[i]) ++j;
    if (out.size() + cell_run_size > 4 + longest_shown_cells) return {};
    put16(out, j - i);
    const Cell& c = all[i];
    for (std::uint8_t b : {c.ch, c.fg.r, c.fg.g, c.fg.b, c.bg.r, c.bg.g, c.bg.b})
      out.push_back(static_cast<char>(b));
    i = j;
  }
  return out;
}

// A cell screen within the bounds, its runs filling it exactly and taking
// no more than longest_shown_cells; false otherwise.
bool take_cell_runs(Reader& in, CellScreen& screen) {
  if (in.left() < 4) return false;
  CellSize size;
  size.columns = in.u8();
  size.columns |= in.u8() << 8;
  size.rows = in.u8();
  size.rows |= in.u8() << 8;
  if (bounded(size) != size) return false;
  screen.resize(size);
  std::size_t total = static_cast<std::size_t>(size.columns) * size.rows;
  std::size_t taken = 0;
  for (std::size_t i = 0; i < total;) {
    if (in.left() < cell_run_size) return false;
    taken += cell_run_size;
    if (taken > longest_shown_cells) return false;
    std::size_t run = in.u8();
    run |= std::size_t{in.u8()} << 8;
    if (run == 0 || run > total - i) return false;
    Cell c;
    c.ch = in.u8();
    c.fg = {in.u8(), in.u8(), in.u8()};
    c.bg = {in.u8(), in.u8(), in.u8()};
    for (std::size_t end = i + run; i < end; ++i)
      screen.at(static_cast<int>(i / size.columns), static_cast<int>(i % size.columns)) = c;
  }
  return true;
}

}  // namespace

bool restorable(const termios& t) {
  tcflag_t size = t.c_cflag & CSIZE;
  return (t.c_cflag & CREAD) && (size == CS7 || size == CS8) && cfgetospeed(&t) != B0;
}

std::string format_handover(const Handover& h) {
  std::string out(magic);
  const Screen& s = h.screen;
  const Screen* shown_screen = h.shown_screen();
  bool shown = shown_screen && is_width(static_cast<std::uint8_t>(shown_screen->width));
  // 2: the memory shown is the memory, at the same width and blinking.
  int shown_kind = !shown ? 0 : h.is_the_screen(*shown_screen) ? 2 : 1;
  std::string shown_cells = h.shown_cells ? cell_runs(*h.shown_cells) : std::string();
  for (int v : {s.width, s.row, s.column, int{s.blinking}, int{s.pending_wrap}, int{s.cursor_shown},
                int{s.attribute}, int{h.keyboard_status}, int{h.terminal}, int{h.saved_termios},
                shown_kind, shown ? shown_screen->width : 80, int{shown && shown_screen->blinking},
                int{!shown_cells.empty()}})
    out.push_back(static_cast<char>(v));
  const termios& t = h.original;
  for (tcflag_t flags : {t.c_iflag, t.c_oflag, t.c_cflag, t.c_lflag}) put32(out, flags);
  put32(out, cfgetispeed(&t));
  put32(out, cfgetospeed(&t));
  out.push_back(static_cast<char>(t.c_line));
  out.append(reinterpret_cast<const char*>(t.c_cc), NCCS);
  put_cells(out, s.memory);
  if (shown_kind == 1) put_cells(out, shown_screen->memory);
  out += shown_cells;
  std::string_view typed = std::string_view(h.typed_ahead).substr(0, longest_typed_ahead);
  put16(out, typed.size());
  out += typed;
  return out;
}

namespace {

// The record into `h`, a Handover as made by default; false for anything
// but a whole, sound record. The screens go straight where they are kept,
// never copied whole on the way: 32 KiB a program touches less as it starts.
bool parse_into(std::string_view bytes, Handover& h) {
  if (bytes.size() < head_size || bytes.substr(0, magic.size()) != magic) return false;
  Reader in(bytes.substr(magic.size()));
  Screen& s = h.screen;
  std::uint8_t width = in.u8(), row = in.u8(), column = in.u8(), blinking = in.u8(),
               pending_wrap = in.u8(), cursor_shown = in.u8();
  s.attribute = in.u8();
  h.keyboard_status = in.u8();
  std::uint8_t terminal = in.u8(), saved = in.u8(), shown = in.u8(), shown_width = in.u8(),
               shown_blinking = in.u8(), shown_cells = in.u8();
  for (std::uint8_t flag :
       {blinking, pending_wrap, cursor_shown, terminal, saved, shown_blinking, shown_cells})
    if (!is_flag(flag)) return false;
  if (shown > 2 || (shown == 2 && (shown_width != width || shown_blinking != blinking)))
    return false;
  if (!is_width(width) || row >= screen_rows || column >= width || !is_width(shown_width))
    return false;
  s.width = width;
  s.row = row;
  s.column = column;
  s.blinking = blinking;
  s.pending_wrap = pending_wrap;
  s.cursor_shown = cursor_shown;
  h.terminal = terminal;
  h.saved_termios = saved;
  termios t{};
  t.c_iflag = in.u32();
  t.c_oflag = in.u32();
  t.c_cflag = in.u32();
  t.c_lflag = in.u32();
  speed_t ispeed = in.u32(), ospeed = in.u32();
  t.c_line = static_cast<cc_t>(in.u8());
  std::memcpy(t.c_cc, in.take(NCCS).data(), NCCS);
  // Settings that are not to be restored are not kept: with an output speed
  // of 0 (hang up) the C library's speeds would not read back as written.
  if (h.saved_termios) {
    if (cfsetispeed(&t, ispeed) != 0 || cfsetospeed(&t, ospeed) != 0 || !restorable(t))
      return false;
    h.original = t;
  }
  if (!take_cells(in, s.memory)) return false;
  h.shown_is_screen = shown == 2;
  if (shown == 1) {
    Screen& shown_screen = h.shown.emplace();
    if (!take_cells(in, shown_screen.memory)) return false;
    shown_screen.width = shown_width;
    shown_screen.blinking = shown_blinking;
  }
  if (shown_cells && !take_cell_runs(in, h.shown_cells.emplace())) return false;
  if (in.left() < 2) return false;
  std::size_t typed = in.u8();
  typed |= std::size_t{in.u8()} << 8;
  if (typed > longest_typed_ahead || in.left() != typed) return false;
  h.typed_ahead = in.take(typed);
  return true;
}

}  // namespace

std::optional<Handover> parse_handover(std::string_view bytes) {
  std::optional<Handover> record(std::in_place);
  if (!parse_into(bytes, *record)) return std::nullopt;
  return record;
}

int write_handover(const Handover& h) {
  std::string record = format_handover(h);
  // A pipe holds the whole record until the next program reads it; unlike a
  // file it counts against no file-size limit and leaves nothing behind.
  int ends[2];
  if (pipe(ends) != 0) return -1;
  // Any pipe holds a page at once; a larger record (a screen of many
  // colours, much typed ahead) asks for room, and is never waited on.
  if (record.size() > 4096) {
    fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(record.size()) + 4096);
    fcntl(ends[1], F_SETFL, O_NONBLOCK);  // never wait for a reader that is not there yet
  }
  os::Fd reader(ends[0]), writer(ends[1]);
  if (os::write_all(writer.get(), record)) return -1;
  return reader.release();
}

std::unique_ptr<Handover> take_handover() {
  const char* value = std::getenv(handover_variable);
  if (!value) return nullptr;
  char* end = nullptr;
  long number = std::strtol(value, &end, 10);
  unsetenv(handover_variable);
  if (end == value || *end != '\0' || number < 3 || number > 1 << 20) return nullptr;
  int fd = static_cast<int>(number);
  // Only a pipe, or a regular file no longer than a record; a terminal, a
  // socket or a device could hold the program up or never end.
  struct stat st {};
  if (fstat(fd, &st) != 0) return nullptr;
  if (!S_ISFIFO(st.st_mode) &&
      !(S_ISREG(st.st_mode) && st.st_size <= static_cast<off_t>(longest_record)))
    return nullptr;
  os::Fd in(fd);
  // Only reading is left to do with it: its other status flags do not matter.
  if (fcntl(fd, F_SETFL, O_NONBLOCK) != 0) return nullptr;
  // The program before wrote the whole record and closed its end before it
  // started this one: all of it is there at once. A pipe someone holds open
  // is given up after a moment.
  std::string bytes;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  for (;;) {
    char buf[16384];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n > 0) {
      bytes.append(buf, static_cast<size_t>(n));
      if (bytes.size() > longest_record) return nullptr;
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return nullptr;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return nullptr;
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, static_cast<int>(left.count()) + 1);
  }
  // Made by default, not zeroed first: the screen shown, where it is not
  // the screen, is made only when the record holds it.
  std::unique_ptr<Handover> handed(new Handover);
  if (!parse_into(bytes, *handed)) return nullptr;
  return handed;
}

}  // namespace volan
