/*
 * Checks the screen-image format byte by byte, as a round trip, and at the limits where parsing
 * starts to refuse a file.
 */
#include "console/screen/image.h"

#include <gtest/gtest.h>

namespace volan {
namespace {

// The explicit count of 5 keeps the zero bytes, at which a plain C string would end. The length
// follows low byte first: 16385 gives 0x01, 0x40.
std::string header(int length) {
  return std::string("\xFD\x00\xB8\x00\x00", 5) + static_cast<char>(length & 0xFF) +
         static_cast<char>(length >> 8);
}

TEST(ScreenImageFormat, FormatWritesTheHeaderLowByteFirst) {
  EXPECT_EQ(format_screen_image(0xB800, 0x0102, "\xDB\x1E"),
            std::string("\xFD\x00\xB8\x02\x01\x02\x00\xDB\x1E", 9));
}

TEST(ScreenImageFormat, ParseReadsBackWhatFormatWrote) {
  // A full memory is the largest length accepted, so this also covers the upper limit.
  std::string data(memory_size, '\x11');
  std::string file = format_screen_image(0xB800, 4, data) + "after";
  ParsedImage image = parse_screen_image(file);  // its data lies within `file`
  EXPECT_EQ(image.fault, ImageFault::none);
  EXPECT_EQ(image.header.segment, 0xB800);
  EXPECT_EQ(image.header.offset, 4);
  EXPECT_EQ(image.header.length, memory_size);
  EXPECT_EQ(image.data, data);  // what follows the data is not part of it
}

TEST(ScreenImageFormat, RefusesWhatTheLoaderRefuses) {
  // 16385 is one byte more than the memory holds; 16384 passes that check and fails only because
  // 100 bytes follow.
  struct {
    std::string bytes;
    ImageFault fault;
  } cases[] = {
      {"", ImageFault::not_an_image},
      {"\xFD\x00", ImageFault::not_an_image},
      {std::string("\xFE\x00\xB8\x00\x00\x04\x00", 7) + "abcd", ImageFault::not_an_image},
      {header(16385) + std::string(16385, 'x'), ImageFault::too_large},
      {header(16384) + std::string(100, 'x'), ImageFault::cut_short},
      {header(4) + "abc", ImageFault::cut_short},
      {header(0), ImageFault::none},
      {header(4) + "abcd", ImageFault::none},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parse_screen_image(c.bytes).fault, c.fault) << c.bytes.size() << " bytes";
}

}  // namespace
}  // namespace volan
