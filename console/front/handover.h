// What passes from a program to the one it switches to, as a machine's
// screen would keep it: the colour text memory, cursor, colours, width,
// blinking, the keyboard status byte, the terminal settings to restore when
// the suite is left, and what was typed ahead and not read yet.
//
// The next program reads it from a descriptor named in its environment, so
// it is outside input like any other: every field is checked, and a record
// that is wrong in any way is ignored.
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen/cells.h"
#include "console/screen/screen.h"

namespace volan {

struct Handover {
  Screen screen;
  // What the terminal shows: the screen of the last frame drawn, which the
  // next program's first frame changes into its own without a frame between.
  std::optional<Screen> shown;
  // Or, as a record read says when the two are alike, the screen itself:
  // no second 16 KiB to fill.
  bool shown_is_screen = false;
  const Screen* shown_screen() const {
    return shown ? &*shown : shown_is_screen ? &screen : nullptr;
  }
  // A screen shown that is the screen as far as the record goes: its
  // memory, width and blinking.
  bool is_the_screen(const Screen& s) const {
    return s.memory == screen.memory && s.width == screen.width && s.blinking == screen.blinking;
  }
  // Or the cell screen of the last frame drawn, when it was that one.
  std::optional<CellScreen> shown_cells;
  std::uint8_t keyboard_status = 0;
  bool terminal = false;       // the terminal front end was running
  bool saved_termios = false;  // `termios` holds the settings to restore
  termios original{};
  // Bytes read from the terminal that no program has used yet, in order.
  std::string typed_ahead;
};

// Typed-ahead bytes a handover carries at most.
inline constexpr std::size_t longest_typed_ahead = 4096;
// The bytes a cell screen shown takes in a record at most (as runs of equal
// cells): a screen of more runs is not handed on, and the next program
// draws the whole of its first frame.
inline constexpr std::size_t longest_shown_cells = 256 * 1024;

// The record as bytes, and back; nullopt for anything but a whole, sound
// record (a width of 40 or 80, the cursor on the screen, terminal settings
// that can be restored, a cell screen within its bounds and exactly filled,
// no more typed-ahead bytes than allowed).
std::string format_handover(const Handover& h);
std::optional<Handover> parse_handover(std::string_view bytes);
// Settings a terminal can be given back: it receives bytes of seven or eight
// bits and is not told to hang up.
bool restorable(const termios& t);

// Writes the handover into a new pipe and returns the pipe's reading end,
// left open across exec; -1 on failure.
int write_handover(const Handover& h);
// The environment variable naming that descriptor.
inline constexpr const char* handover_variable = "VOLAN_HANDOVER";
// Reads and removes the handover this program was started with, if any:
// only from a pipe or a small regular file, and never waiting long for it.
// Null when there is none (or none sound).
std::unique_ptr<Handover> take_handover();

}  // namespace volan
