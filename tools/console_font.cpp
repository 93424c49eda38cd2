#include "tools/console_font.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>

namespace volan::tools {

namespace {
constexpr std::uint8_t psf1_magic[2] = {0x36, 0x04};
constexpr std::uint8_t mode_512 = 0x01;
constexpr std::uint8_t mode_has_table = 0x02;
constexpr std::uint16_t table_separator = 0xFFFF;
constexpr std::uint16_t table_sequence = 0xFFFE;
// The largest font file read: 512 glyphs of 32 rows and a generous table.
constexpr std::size_t most_bytes = 1 << 20;
// The half blocks and the dark shade of code page 437, where the font has
// no glyph for them (Uni2-VGA16 has none), drawn as their names say: the
// upper, lower, left or right half of the cell, and the light shade's
// pixels reversed.
void add_missing_blocks(ConsoleFont& font) {
  auto add = [&](char32_t ch, auto row_of) {
    if (font.glyph_of.count(ch)) return;
    int index = static_cast<int>(font.bitmaps.size() / font.height);
    for (int y = 0; y < font.height; ++y) font.bitmaps.push_back(row_of(y));
    font.glyph_of.emplace(ch, index);
  };
  const int half = font.height / 2;
  add(U'\u2580', [&](int y) -> std::uint8_t { return y < half ? 0xFF : 0x00; });
  add(U'\u2584', [&](int y) -> std::uint8_t { return y < half ? 0x00 : 0xFF; });
  add(U'\u258C', [](int) -> std::uint8_t { return 0xF0; });
  add(U'\u2590', [](int) -> std::uint8_t { return 0x0F; });
  if (auto light = font.glyph_of.find(U'\u2591'); light != font.glyph_of.end()) {
    std::vector<std::uint8_t> rows(font.bitmaps.begin() + light->second * font.height,
                                   font.bitmaps.begin() + (light->second + 1) * font.height);
    add(U'\u2593', [&](int y) -> std::uint8_t { return static_cast<std::uint8_t>(~rows[y]); });
  }
}

// The four triangles of code page 437 (16, 17, 30, 31), which the editor
// marks its cursor's thread, harness and pick with. Uni2-VGA16 has no glyph
// for the left and right ones and draws the up and down ones as its arrows
// (24, 25); each is drawn here as a solid triangle seven pixels across,
// pointing its way, wherever the font lacks it or lends it an arrow's glyph.
void add_missing_triangles(ConsoleFont& font) {
  auto add = [&](char32_t ch, char32_t arrow, auto row_of) {
    auto own = font.glyph_of.find(ch);
    auto lent = font.glyph_of.find(arrow);
    if (own != font.glyph_of.end() && (lent == font.glyph_of.end() || lent->second != own->second))
      return;
    int index = static_cast<int>(font.bitmaps.size() / font.height);
    for (int y = 0; y < font.height; ++y) font.bitmaps.push_back(row_of(y));
    font.glyph_of[ch] = index;
  };
  // Pixels 0 to 6 of a row, as the row byte's bits from the top one.
  auto span = [](int from, int to) -> std::uint8_t {
    std::uint8_t bits = 0;
    for (int x = from; x <= to; ++x) bits |= static_cast<std::uint8_t>(0x80 >> x);
    return bits;
  };
  // Left and right: eleven rows (on 16), one pixel wide at the tips, seven
  // at the middle row. Up and down: eight rows, two of each width 1, 3, 5, 7.
  const int middle = font.height * 7 / 16, reach = std::max(1, font.height * 5 / 16);
  auto across = [=](int y) { return std::max(0, reach - std::abs(y - middle)); };
  auto width = [=](int y) { return across(y) * 6 / reach; };
  auto outside = [=](int y) { return y < middle - reach || y > middle + reach; };
  add(U'\u25BA', U'\u2192',
      [&](int y) -> std::uint8_t { return outside(y) ? 0 : span(0, width(y)); });
  add(U'\u25C4', U'\u2190',
      [&](int y) -> std::uint8_t { return outside(y) ? 0 : span(6 - width(y), 6); });
  const int top = font.height / 4, rows = std::max(4, font.height / 2);
  auto step = [=](int r) { return r * 4 / rows; };  // 0 to 3 down the triangle
  add(U'\u25B2', U'\u2191', [&](int y) -> std::uint8_t {
    int r = y - top;
    return r < 0 || r >= rows ? 0 : span(3 - step(r), 3 + step(r));
  });
  add(U'\u25BC', U'\u2193', [&](int y) -> std::uint8_t {
    int r = y - top;
    return r < 0 || r >= rows ? 0 : span(step(r), 6 - step(r));
  });
}

}  // namespace

const std::uint8_t* ConsoleFont::glyph(char32_t ch) const {
  auto it = glyph_of.find(ch);
  int index = it == glyph_of.end() ? 0 : it->second;
  return bitmaps.data() + static_cast<std::size_t>(index) * height;
}

bool load_console_font(const std::string& path, ConsoleFont& font, std::string& error) {
  gzFile in = gzopen(path.c_str(), "rb");
  if (!in) {
    error = "the console font " + path + " is not installed (apt-get install console-setup-linux)";
    return false;
  }
  std::vector<std::uint8_t> bytes(most_bytes);
  int n = gzread(in, bytes.data(), static_cast<unsigned>(bytes.size()));
  gzclose(in);
  bytes.resize(n < 0 ? 0 : n);

  if (bytes.size() < 4 || bytes[0] != psf1_magic[0] || bytes[1] != psf1_magic[1] || bytes[3] == 0) {
    error = "the console font " + path + " is no PSF 1 font";
    return false;
  }
  std::uint8_t mode = bytes[2];
  int glyphs = mode & mode_512 ? 512 : 256;
  font.height = bytes[3];
  std::size_t size = static_cast<std::size_t>(glyphs) * font.height;
  if (bytes.size() < 4 + size) {
    error = "the console font " + path + " is cut short";
    return false;
  }
  font.bitmaps.assign(bytes.begin() + 4, bytes.begin() + 4 + size);
  font.glyph_of.clear();
  if (mode & mode_has_table) {
    // Each glyph's characters, each two bytes low first, up to a separator;
    // after a sequence mark come combined sequences, which a cell never shows.
    std::size_t at = 4 + size;
    for (int g = 0; g < glyphs && at + 1 < bytes.size(); ++g) {
      bool in_sequence = false;
      for (; at + 1 < bytes.size(); at += 2) {
        std::uint16_t u = bytes[at] | bytes[at + 1] << 8;
        if (u == table_separator) break;
        if (u == table_sequence) in_sequence = true;
        if (!in_sequence) font.glyph_of.emplace(u, g);
      }
      at += 2;
    }
  } else {
    for (int g = 0; g < glyphs; ++g) font.glyph_of.emplace(g, g);
  }
  add_missing_blocks(font);
  add_missing_triangles(font);
  return true;
}

}  // namespace volan::tools
