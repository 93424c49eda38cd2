// The memory map: the colour text memory, the keyboard status byte and the
// display's mode-control port, as a program peeks, pokes and writes them.
#include "console/console.h"
#include "console/memory_map.h"

namespace volan {

std::uint8_t Console::peek_byte(int segment, int offset) const {
  if (linear_address(segment, offset) == keyboard_status_linear) return keyboard_status_;
  long at = color_memory_index(segment, offset);
  if (at >= 0 && at < memory_size) return screen_.memory[at];
  return 0;
}

void Console::poke_byte(int segment, int offset, std::uint8_t value) {
  if (linear_address(segment, offset) == keyboard_status_linear) keyboard_status_ = value;
  long at = color_memory_index(segment, offset);
  if (at >= 0 && at < memory_size) screen_.memory[at] = value;
}

// The mode-control register: bit 0 selects 80 columns, bit 5 blinking.
void Console::port_write(int port, std::uint8_t value) {
  if (port != mode_control_port) return;
  screen_.set_width(value & 0x01 ? 80 : 40);
  screen_.blinking = value & 0x20;
}

}  // namespace volan
