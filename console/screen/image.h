// The screen-image file: a 7-byte header (the marker 0xFD, then the segment,
// the offset and the length, each two bytes low byte first) followed by
// `length` bytes of the colour text memory. Pure functions of bytes, shared
// by the console's save and load and by the tools that read such files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen/screen.h"

namespace volan {

inline constexpr std::uint8_t image_marker = 0xFD;
inline constexpr std::size_t image_header_size = 7;
// The most bytes a reader needs: a header and a whole memory.
inline constexpr std::size_t image_file_limit = image_header_size + memory_size;

struct ImageHeader {
  int segment = 0;
  int offset = 0;
  int length = 0;
};

// Why a file is no screen image, as the loader tells the weaver.
enum class ImageFault { none, not_an_image, too_large, cut_short };

struct ParsedImage {
  ImageFault fault = ImageFault::none;
  ImageHeader header;
  std::string_view data;  // `header.length` bytes of memory, within the bytes parsed
};

// Reads a screen-image file's bytes. Bytes after the data are ignored.
ParsedImage parse_screen_image(std::string_view bytes);

// The file for `data` saved from `header.segment`:`header.offset` (the
// header's length is taken from the data).
std::string format_screen_image(int segment, int offset, std::string_view data);

}  // namespace volan
