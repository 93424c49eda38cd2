#include "tools/picture.h"

#include <gtest/gtest.h>

#include <sstream>

#include "console/screen/image.h"
#include "console/screen/layout.h"
#include "tools/test_support.h"

namespace volan::tools {
namespace {

using namespace testing;

std::string picture(const std::string& design, PictureFormat format, PictureOptions options = {}) {
  std::istringstream in(design);
  std::ostringstream out;
  PictureResult r = make_picture(in, out, format, options);
  EXPECT_TRUE(r.ok) << r.error;
  return out.str();
}

// A design file of one memory: every cell blank in grey on black, then the
// cells given, each a character and an attribute at row r, column c of a
// screen `width` columns wide.
struct Cell {
  int row, column;
  std::uint8_t ch, attr;
};
std::string design_of(std::initializer_list<Cell> cells, int width = 40) {
  std::string memory;
  for (int i = 0; i < memory_size / 2; ++i) memory += "\x20\x07";
  for (const Cell& c : cells) {
    memory[Screen::offset(width, c.row, c.column)] = static_cast<char>(c.ch);
    memory[Screen::offset(width, c.row, c.column) + 1] = static_cast<char>(c.attr);
  }
  return format_screen_image(0xB800, 0, memory);
}

constexpr std::uint32_t blue = 0x0000AA, yellow = 0xFFFF55, black = 0x000000, grey = 0xAAAAAA,
                        bright_blue = 0x5555FF;

using DesignPicture = ScratchFolder;

// A design woven on the designer: ABCBA on blue, rows B and AC in yellow.
TEST_F(DesignPicture, CellsOfADesignedPatternSampledAtTheirCentres) {
  write_file(path("answers"), "abcba\n1\n14\nb\nN\nac\nQ\nN\nY\ndesign\n\nQ\n");
  Shell made = shell(bin("DUOWEFT") + " <answers >/dev/null");
  ASSERT_EQ(made.status, 0);
  Png png(picture(read_file(path("DESIGN")), PictureFormat::png));
  ASSERT_TRUE(png.ok());
  ASSERT_EQ(png.width(), 640);
  ASSERT_EQ(png.height(), 400);
  auto centre = [&](int row, int column) { return png.at(16 * column + 8, 16 * row + 8); };
  const char* row_b = ".#.#.";
  const char* row_ac = "#.#.#";
  for (int c = 0; c < 40; ++c) {
    EXPECT_EQ(centre(0, c), row_b[c % 5] == '#' ? yellow : blue) << c;
    EXPECT_EQ(centre(1, c), row_ac[c % 5] == '#' ? yellow : blue) << c;
    for (int r = 2; r < 19; ++r) EXPECT_EQ(centre(r, c), blue) << r << " " << c;
  }
  EXPECT_EQ(centre(19, 0), black);  // the listing below the design
}

// The console font's "A", its top-left pixel first.
const char* const letter_a[16] = {
    "........", "........", "...#....", "..###...", ".##.##..", "##...##.", "##...##.", "#######.",
    "##...##.", "##...##.", "##...##.", "##...##.", "........", "........", "........", "........",
};

TEST_F(DesignPicture, GlyphPixelsOfATextCell) {
  std::string design = design_of({{0, 0, 'A', 0x1E}, {24, 79, 'A', 0x1E}}, 80);
  for (int columns : {40, 80}) {
    PictureOptions options;
    options.columns = columns;
    int widen = columns == 40 ? 2 : 1;
    Png png(picture(design, PictureFormat::png, options));
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.width(), 640);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8 * widen; ++x)
        EXPECT_EQ(png.at(x, y), letter_a[y][x / widen] == '#' ? yellow : blue)
            << columns << " columns, pixel " << x << "," << y;
    // Beside it a blank cell in grey on black.
    EXPECT_EQ(png.at(8 * widen + 4, 8), black);
  }
  PictureOptions eighty;
  eighty.columns = 80;
  Png png(picture(design, PictureFormat::png, eighty));
  EXPECT_EQ(png.at(639 - 7 + 3, 399 - 15 + 7), yellow);  // the last cell's "A" crossbar
}

// The half blocks and the dark shade, drawn as their names say where the
// console font has no glyph of its own for them.
TEST_F(DesignPicture, HalfBlocksAndTheDarkShade) {
  PictureOptions eighty;
  eighty.columns = 80;
  Png png(picture(design_of({{0, 0, 223, 0x1E},
                             {0, 1, 220, 0x1E},
                             {0, 2, 221, 0x1E},
                             {0, 3, 222, 0x1E},
                             {0, 4, 178, 0x1E}},
                            80),
                  PictureFormat::png, eighty));
  ASSERT_TRUE(png.ok());
  auto lit = [&](int cell, int x, int y) { return png.at(8 * cell + x, y) == yellow; };
  int dark = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(lit(0, x, y), y < 8) << "upper half " << x << "," << y;
      EXPECT_EQ(lit(1, x, y), y >= 8) << "lower half " << x << "," << y;
      EXPECT_EQ(lit(2, x, y), x < 4) << "left half " << x << "," << y;
      EXPECT_EQ(lit(3, x, y), x >= 4) << "right half " << x << "," << y;
      if (lit(4, x, y)) ++dark;
    }
  EXPECT_EQ(dark, 96);  // three quarters of the cell
}

// The editor's marks: the triangles of code page 437, which the console
// font lacks (left, right) or draws as its arrows (up, down).
const char* const triangle_left[16] = {
    "........", "........", "......#.", ".....##.", "....###.", "...####.", "..#####.", "#######.",
    "..#####.", "...####.", "....###.", ".....##.", "......#.", "........", "........", "........",
};
const char* const triangle_down[16] = {
    "........", "........", "........", "........", "#######.", "#######.", ".#####..", ".#####..",
    "..###...", "..###...", "...#....", "...#....", "........", "........", "........", "........",
};

TEST_F(DesignPicture, TrianglesPointTheirWayAndAreNoArrows) {
  PictureOptions eighty;
  eighty.columns = 80;
  Png png(picture(design_of({{0, 0, 17, 0x1E},
                             {0, 1, 16, 0x1E},
                             {0, 2, 31, 0x1E},
                             {0, 3, 30, 0x1E},
                             {0, 4, 25, 0x1E}},
                            80),
                  PictureFormat::png, eighty));
  ASSERT_TRUE(png.ok());
  auto lit = [&](int cell, int x, int y) { return png.at(8 * cell + x, y) == yellow; };
  bool arrow_differs = false;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(lit(0, x, y), triangle_left[y][x] == '#') << "left " << x << "," << y;
      EXPECT_EQ(lit(2, x, y), triangle_down[y][x] == '#') << "down " << x << "," << y;
      // Right mirrors left across the seven pixels drawn; up is down upside down.
      if (x < 7) {
        EXPECT_EQ(lit(1, x, y), triangle_left[y][6 - x] == '#') << "right " << x << "," << y;
        EXPECT_EQ(lit(3, x, y), triangle_down[15 - y][x] == '#') << "up " << x << "," << y;
      }
      arrow_differs = arrow_differs || lit(2, x, y) != lit(4, x, y);
    }
  EXPECT_TRUE(arrow_differs);  // 31 is not drawn as 25, the arrow down
}

TEST_F(DesignPicture, TopAttributeBitBrightensOrBlinks) {
  // Yellow "A" on attribute background 9: bright blue, or blue when it blinks.
  std::string design = design_of({{0, 0, 'A', 0x9E}});
  PictureOptions blink;
  blink.blink = true;
  Png steady(picture(design, PictureFormat::png));
  Png blinking(picture(design, PictureFormat::png, blink));
  EXPECT_EQ(steady.at(0, 0), bright_blue);
  EXPECT_EQ(blinking.at(0, 0), blue);
  EXPECT_EQ(steady.at(2 * 3, 2), yellow);  // the visible phase shows the letter
  EXPECT_EQ(blinking.at(2 * 3, 2), yellow);
}

TEST_F(DesignPicture, ScaleEnlargesWithoutSmoothing) {
  std::string design = design_of({{0, 0, 'A', 0x1E}});
  Png one(picture(design, PictureFormat::png));
  PictureOptions three;
  three.scale = 3;
  Png big(picture(design, PictureFormat::png, three));
  ASSERT_EQ(big.width(), 3 * 640);
  ASSERT_EQ(big.height(), 3 * 400);
  for (int y = 0; y < 3 * 20; ++y)
    for (int x = 0; x < 3 * 20; ++x) ASSERT_EQ(big.at(x, y), one.at(x / 3, y / 3)) << x << "," << y;
}

// The PNG is a palette of the colours used, four bits a pixel for sixteen
// (colour type 3 in the header), and decodes to the screen's pixels, each
// drawn as a square of `scale` pixels: letters, blocks and all sixteen
// colours, at the screen's size and eight times it, in 40 and 80 columns.
TEST_F(DesignPicture, APalettePngOfTheScreensPixels) {
  std::string memory;
  for (int i = 0; i < memory_size / 2; ++i) {
    memory += static_cast<char>(i % 7 ? 219 : 'A' + i % 26);
    memory += static_cast<char>((i / 40 % 16) << 4 | (i % 16));
  }
  std::string design = format_screen_image(0xB800, 0, memory);
  ConsoleFont font;
  std::string error;
  ASSERT_TRUE(load_console_font(screen_font_file, font, error)) << error;
  for (int columns : {40, 80})
    for (int scale : {1, 8}) {
      SCOPED_TRACE(std::to_string(columns) + " columns at scale " + std::to_string(scale));
      PictureOptions options;
      options.columns = columns;
      options.scale = scale;
      std::string bytes = picture(design, PictureFormat::png, options);
      ASSERT_GT(bytes.size(), 26u);
      EXPECT_EQ(static_cast<int>(bytes[24]), 4);  // bits a pixel
      EXPECT_EQ(static_cast<int>(bytes[25]), 3);  // a palette
      Png png(bytes);
      ASSERT_TRUE(png.ok());
      Raster raster = draw_screen(design_screen(design, options), font);
      ASSERT_EQ(png.width(), raster.width * scale);
      ASSERT_EQ(png.height(), raster.height * scale);
      int differing = 0;
      for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
          if (png.at(x, y) != palette[raster.at(x / scale, y / scale)]) ++differing;
      EXPECT_EQ(differing, 0);
    }
}

TEST_F(DesignPicture, SvgParsesWithTheDesignsColours) {
  if (!have("python3")) GTEST_SKIP() << "python3 is not installed";
  write_file(path("design.svg"),
             picture(design_of({{0, 0, 219, 0x1E}, {3, 3, 'x', 0x4F}}), PictureFormat::svg));
  Shell parsed = shell(
      "python3 -c \"import re, sys, xml.etree.ElementTree as E\n"
      "root = E.parse(sys.argv[1]).getroot()\n"
      "print(root.tag, root.get('width'), root.get('height'))\n"
      "fills = set(re.findall(r'fill:rgb\\(([^)]*)\\)', open(sys.argv[1]).read()))\n"
      "to = lambda p: '%02X' % round(float(p.rstrip('%')) * 255 / 100)\n"
      "print(' '.join(sorted(''.join(to(p) for p in f.split(',')) for f in fills)))\" " +
      path("design.svg"));
  EXPECT_EQ(parsed.status, 0);
  EXPECT_EQ(parsed.out,
            "{http://www.w3.org/2000/svg}svg 640pt 400pt\n"
            "000000 AA0000 FFFF55 FFFFFF\n");  // black, the red and white x, the yellow block
}

TEST(DesignFault, AsTheViewerChecksIt) {
  std::string memory(2000, '\x07');
  struct {
    std::string file;
    std::string fault;
  } cases[] = {
      {format_screen_image(0xB800, 0, memory), ""},
      {format_screen_image(0xB800, 0, memory) + "more", ""},  // bytes after the data
      {"", "not a saved design (no screen-image header)"},
      {std::string("\xFD\x00\xB8\x00\x00\x00", 6), "not a saved design (no screen-image header)"},
      {"\xFE" + format_screen_image(0xB800, 0, memory).substr(1),
       "not a saved design (no screen-image header)"},
      {std::string("\xFD\x00\xB8\x00\x00\x01\x40", 7) + std::string(16640, '\0'),
       "not a saved design (its length is more than the screen memory holds)"},
      {format_screen_image(0xB800, 0, memory).substr(0, 1000),
       "cut short: the header says 2000 bytes of screen, the file holds 993"},
  };
  for (const auto& c : cases) EXPECT_EQ(design_fault(c.file), c.fault) << c.fault;
}

TEST(DesignScreen, AShortFileLeavesTheRestBlank) {
  PictureOptions options;
  Screen s = design_screen(format_screen_image(0xB800, 0, std::string("\xDB\x1E", 2)), options);
  EXPECT_EQ(s.width, 40);
  EXPECT_FALSE(s.blinking);
  EXPECT_EQ(s.char_at(0, 0), 0xDB);
  EXPECT_EQ(s.attr_at(0, 0), 0x1E);
  EXPECT_EQ(s.char_at(0, 1), ' ');
  EXPECT_EQ(s.attr_at(0, 1), 0x07);
  ConsoleFont font;
  std::string error;
  ASSERT_TRUE(load_console_font(screen_font_file, font, error)) << error;
  Raster r = draw_screen(s, font);
  EXPECT_EQ(r.at(5, 5), 14);
  EXPECT_EQ(r.at(16 + 5, 5), 0);
}

// Blanks on each of the sixteen backgrounds, blinking off.
TEST_F(DesignPicture, TheDisplaysSixteenColours) {
  const std::uint32_t colours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                     0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                     0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  std::initializer_list<Cell> cells = {
      {0, 0, ' ', 0x00},  {0, 1, ' ', 0x10},  {0, 2, ' ', 0x20},  {0, 3, ' ', 0x30},
      {0, 4, ' ', 0x40},  {0, 5, ' ', 0x50},  {0, 6, ' ', 0x60},  {0, 7, ' ', 0x70},
      {0, 8, ' ', 0x80},  {0, 9, ' ', 0x90},  {0, 10, ' ', 0xA0}, {0, 11, ' ', 0xB0},
      {0, 12, ' ', 0xC0}, {0, 13, ' ', 0xD0}, {0, 14, ' ', 0xE0}, {0, 15, ' ', 0xF0}};
  Png png(picture(design_of(cells), PictureFormat::png));
  for (int c = 0; c < 16; ++c) EXPECT_EQ(png.at(16 * c + 8, 8), colours[c]) << c;
  EXPECT_EQ(png.at(16 * 16 + 8, 8), black);  // a blank in grey on black
}

}  // namespace
}  // namespace volan::tools
