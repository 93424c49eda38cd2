#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace volan {

// The Unicode equivalent of every character of code page 437; character 0
// shows as a blank.
extern const std::array<char32_t, 256> cp437_to_unicode;

// UTF-8 of a code page 437 character.
std::string cp437_utf8(std::uint8_t ch);
// The same for all 256, worked out once (every frame drawn looks them up).
const std::array<std::string, 256>& cp437_utf8_table();
// A code page 437 text as UTF-8.
std::string cp437_text_utf8(std::string_view text);
// The code page 437 character of a code point, or '?' where it has none.
std::uint8_t unicode_to_cp437(char32_t cp);
// A UTF-8 text from outside (a setting, a command's message) as code page
// 437 for the screen: control characters and what it lacks become '?'.
std::string utf8_text_cp437(std::string_view text);

// Decodes UTF-8 one code point at a time; malformed bytes each give U+FFFD.
class Utf8Decoder {
 public:
  // Feeds one byte; appends the code points it completes (none, one, or a
  // replacement for a broken sequence and the byte itself).
  void feed(std::uint8_t byte, std::u32string& out);
  bool in_sequence() const { return need_ > 0; }

 private:
  char32_t cp_ = 0;
  int need_ = 0;
};

}  // namespace volan
