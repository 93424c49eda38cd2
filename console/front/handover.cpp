#include "console/front/handover.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "os/posix.h"

namespace volan {

namespace {

constexpr std::uint32_t magic = 0x564F4C31;  // "VOL1"

struct Record {
  std::uint32_t magic;
  std::uint8_t memory[memory_size];
  std::int32_t width, row, column;
  std::uint8_t blinking, pending_wrap, cursor_shown, attribute;
  std::uint8_t keyboard_status, terminal, saved_termios;
  termios original;
  std::uint8_t shown_memory[memory_size];
  std::int32_t shown_width;
  std::uint8_t shown_blinking, shown_valid;
};

}  // namespace

int write_handover(const Handover& h) {
  Record r{};
  r.magic = magic;
  std::memcpy(r.memory, h.screen.memory.data(), memory_size);
  r.width = h.screen.width;
  r.row = h.screen.row;
  r.column = h.screen.column;
  r.blinking = h.screen.blinking;
  r.pending_wrap = h.screen.pending_wrap;
  r.cursor_shown = h.screen.cursor_shown;
  r.attribute = h.screen.attribute;
  r.keyboard_status = h.keyboard_status;
  r.terminal = h.terminal;
  r.saved_termios = h.saved_termios;
  r.original = h.original;
  std::memcpy(r.shown_memory, h.shown.memory.data(), memory_size);
  r.shown_width = h.shown.width;
  r.shown_blinking = h.shown.blinking;
  r.shown_valid = h.shown_valid && (h.shown.width == 40 || h.shown.width == 80);
  // A pipe holds the whole record until the next program reads it; unlike a
  // file it counts against no file-size limit and leaves nothing behind.
  int ends[2];
  if (pipe(ends) != 0) return -1;
  fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(sizeof r) + 4096);
  fcntl(ends[1], F_SETFL, O_NONBLOCK);  // never wait for a reader that is not there yet
  os::Fd reader(ends[0]), writer(ends[1]);
  if (os::write_all(writer.get(), std::string_view(reinterpret_cast<const char*>(&r), sizeof r)))
    return -1;
  return reader.release();
}

std::optional<Handover> take_handover() {
  const char* value = std::getenv(handover_variable);
  if (!value) return std::nullopt;
  char* end = nullptr;
  long fd = std::strtol(value, &end, 10);
  unsetenv(handover_variable);
  if (end == value || *end != '\0' || fd < 3 || fd > 1 << 20) return std::nullopt;
  std::string bytes;
  os::Fd in(static_cast<int>(fd));
  os::read_up_to(in.get(), sizeof(Record), bytes);
  Record r{};
  if (bytes.size() != sizeof r) return std::nullopt;
  std::memcpy(&r, bytes.data(), sizeof r);
  if (r.magic != magic) return std::nullopt;
  if ((r.width != 40 && r.width != 80) || r.row < 0 || r.row >= screen_rows || r.column < 0 ||
      r.column >= r.width)
    return std::nullopt;
  Handover h;
  std::memcpy(h.screen.memory.data(), r.memory, memory_size);
  h.screen.width = r.width;
  h.screen.row = r.row;
  h.screen.column = r.column;
  h.screen.blinking = r.blinking;
  h.screen.pending_wrap = r.pending_wrap;
  h.screen.cursor_shown = r.cursor_shown;
  h.screen.attribute = r.attribute;
  h.keyboard_status = r.keyboard_status;
  h.terminal = r.terminal;
  h.saved_termios = r.saved_termios;
  h.original = r.original;
  h.shown_valid = r.shown_valid;
  if (h.shown_valid) {
    std::memcpy(h.shown.memory.data(), r.shown_memory, memory_size);
    h.shown.width = r.shown_width;
    h.shown.blinking = r.shown_blinking;
  }
  return h;
}

}  // namespace volan
