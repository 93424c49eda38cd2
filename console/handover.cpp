/*
 * Passes the console's state from one running program to the next through an anonymous memory
 * file. write_handover flattens a Handover into one fixed Record and returns the descriptor, or -1
 * on failure. take_handover finds a descriptor number in an environment variable, reads the Record
 * once and rebuilds the Handover, or returns nothing if a check fails.
 */
#include "console/handover.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace volan {

namespace {

constexpr std::uint32_t magic = 0x564F4C31;  // "VOL1"

// Written and read as raw bytes, so both programs must agree on its layout. Swapping two fields of
// equal size passes the size check; only a new magic tells such layouts apart.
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
  // With no close-on-exec flag, the descriptor survives exec into the next program.
  int fd = memfd_create("volan-handover", 0);
  if (fd < 0) return -1;
  if (write(fd, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) {
    close(fd);
    return -1;
  }
  return fd;
}

std::optional<Handover> take_handover() {
  const char* value = std::getenv(handover_variable);
  if (!value) return std::nullopt;
  char* end = nullptr;
  long fd = std::strtol(value, &end, 10);
  // Taken once: programs started later do not inherit a stale number.
  unsetenv(handover_variable);
  // 0 to 2 are the standard streams; the upper bound keeps the casts to int exact.
  if (end == value || *end != '\0' || fd < 3 || fd > 1 << 20) return std::nullopt;
  Record r{};
  // Writing left the file position at the end, so the read names offset 0 itself.
  ssize_t n = pread(static_cast<int>(fd), &r, sizeof r, 0);
  close(static_cast<int>(fd));
  if (n != static_cast<ssize_t>(sizeof r) || r.magic != magic) return std::nullopt;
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
