// Where things are in the machine's memory as the programs address it: a
// segment and an offset make the linear address segment * 16 + offset.
#pragma once

namespace volan {

inline constexpr long color_memory_linear = 0xB8000;
inline constexpr long keyboard_status_linear = 0x417;

inline long linear_address(int segment, int offset) {
  return static_cast<long>(segment) * 16 + offset;
}

// The byte of the colour text memory at segment:offset, or a value outside
// 0 .. memory_size - 1 when the address is not in it.
inline long color_memory_index(int segment, int offset) {
  return linear_address(segment, offset) - color_memory_linear;
}

}  // namespace volan
