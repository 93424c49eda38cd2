/*
 * Turns screen-image bytes into a header and data, and back again. Parsing checks the size and
 * marker before it reads the header words, and its data is a view into the caller's bytes, which
 * must outlive it.
 */
#include "console/screen/image.h"

namespace volan {

namespace {

// Without the unsigned casts a byte such as 0xB8 could be sign-extended and spoil the word.
int word(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8;
}

void put_word(std::string& s, int v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

}  // namespace

ParsedImage parse_screen_image(std::string_view bytes) {
  ParsedImage image;
  if (bytes.size() < image_header_size || static_cast<std::uint8_t>(bytes[0]) != image_marker) {
    image.fault = ImageFault::not_an_image;
    return image;
  }
  image.header = {word(bytes, 1), word(bytes, 3), word(bytes, 5)};
  // An oversized length is reported as too large even when the file is also cut short.
  if (image.header.length > memory_size)
    image.fault = ImageFault::too_large;
  else if (bytes.size() < image_header_size + image.header.length)
    image.fault = ImageFault::cut_short;
  else
    image.data = bytes.substr(image_header_size, image.header.length);
  return image;
}

std::string format_screen_image(int segment, int offset, std::string_view data) {
  std::string file(1, static_cast<char>(image_marker));
  put_word(file, segment);
  put_word(file, offset);
  put_word(file, static_cast<int>(data.size()));
  file.append(data);
  return file;
}

}  // namespace volan
