// A console font in the PC Screen Font format (version 1) as Debian's
// console-setup-linux ships it, gzip-compressed: 8-pixel-wide glyphs with a
// table of the Unicode characters each one draws.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace volan::tools {

inline constexpr const char* screen_font_file = "/usr/share/consolefonts/Uni2-VGA16.psf.gz";

struct ConsoleFont {
  int height = 0;                     // rows of a glyph, one byte each
  std::vector<std::uint8_t> bitmaps;  // glyph after glyph, the top row first
  std::unordered_map<char32_t, int> glyph_of;

  // The rows of the glyph for a character (the font's first glyph for one
  // it lacks); the leftmost pixel is the row byte's top bit.
  const std::uint8_t* glyph(char32_t ch) const;
};

// Reads a font file; false with `error` set when it is missing or no PSF 1 font.
bool load_console_font(const std::string& path, ConsoleFont& font, std::string& error);

}  // namespace volan::tools
