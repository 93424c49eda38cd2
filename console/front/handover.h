// What passes from a program to the one it switches to, as a machine's
// screen would keep it: the colour text memory, cursor, colours, width,
// blinking, the keyboard status byte, and the terminal settings to restore
// when the suite is left.
#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>

#include "console/screen/screen.h"

namespace volan {

struct Handover {
  Screen screen;
  // What the terminal shows: the screen of the last frame drawn, which the
  // next program's first frame changes into its own without a frame between.
  Screen shown;
  bool shown_valid = false;
  std::uint8_t keyboard_status = 0;
  bool terminal = false;       // the terminal front end was running
  bool saved_termios = false;  // `termios` holds the settings to restore
  termios original{};
};

// Writes the handover into a new pipe and returns the pipe's reading end,
// left open across exec; -1 on failure.
int write_handover(const Handover& h);
// The environment variable naming that descriptor.
inline constexpr const char* handover_variable = "VOLAN_HANDOVER";
// Reads and removes the handover this program was started with, if any.
std::optional<Handover> take_handover();

}  // namespace volan
