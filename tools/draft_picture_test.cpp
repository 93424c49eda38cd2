#include "tools/draft_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <tuple>

#include "draft/wif.h"
#include "tools/test_support.h"

namespace volan::tools {
namespace {

using namespace testing;
using draft::Draft;
using draft::Mask;
using draft::Rgb;

// A straight draw on four harnesses, a 2/2 twill tie-up, treadled straight:
// eight threads, eight picks, a red warp with one gold thread and a navy weft.
Draft twill() {
  Draft d;
  d.title = "Twill";
  d.harnesses = 4;
  d.treadles = 4;
  for (int t = 0; t < 8; ++t) d.threading.push_back(Mask{1} << (t % 4));
  d.tieup = {0b0011, 0b0110, 0b1100, 0b1001};
  for (int p = 0; p < 8; ++p) d.picks.push_back(Mask{1} << (p % 4));
  d.warp_colours.assign(8, Rgb{200, 0, 0});
  d.warp_colours[2] = Rgb{230, 180, 0};
  d.weft_colours.assign(8, Rgb{0, 0, 128});
  return d;
}

TEST(DrawdownText, OneLinePerPickXWhereTheWarpIsOnTop) {
  EXPECT_EQ(drawdown_text(twill()),
            "XX..XX..\n"
            ".XX..XX.\n"
            "..XX..XX\n"
            "X..XX..X\n"
            "XX..XX..\n"
            ".XX..XX.\n"
            "..XX..XX\n"
            "X..XX..X\n");
  Draft sinking = twill();
  sinking.rising_shed = false;
  EXPECT_EQ(drawdown_text(sinking).substr(0, 9), "..XX..XX\n");
  Draft lift = twill();  // a liftplan names the harnesses raised
  lift.treadles = 0;
  lift.tieup.clear();
  lift.picks = {0b0001, 0b1110};
  EXPECT_EQ(drawdown_text(lift), "X...X...\n.XXX.XXX\n");
}

// Long drafts are woven a band of picks at a time: the lines go on across
// every band's edge in the twill's order.
TEST(DrawdownText, PicksBeyondOneBandFollowOn) {
  Draft long_twill = twill();
  long_twill.picks.clear();
  for (int p = 0; p < 130; ++p) long_twill.picks.push_back(Mask{1} << (p % 4));
  std::string text = drawdown_text(long_twill);
  const char* rows[] = {"XX..XX..\n", ".XX..XX.\n", "..XX..XX\n", "X..XX..X\n"};
  std::string expected;
  for (int p = 0; p < 130; ++p) expected += rows[p % 4];
  EXPECT_EQ(text, expected);
}

// A PNG read back: the colour of one pixel.
class RgbPng : public Png {
 public:
  using Png::Png;
  Rgb at(int x, int y) const {
    std::uint32_t v = Png::at(x, y);
    return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v)};
  }
};

std::string drawn(const Draft& d, DraftFormat format) {
  std::ostringstream out;
  DraftResult r = draw_draft(d, format, out);
  EXPECT_TRUE(r.ok) << r.error;
  return out.str();
}

constexpr Rgb white{255, 255, 255}, black{0, 0, 0}, grey{160, 160, 160};

// The twill's cells are 12 pixels: a margin cell, the warp's colours, a
// cell, four harness rows, a cell, then the eight picks; across, a margin,
// eight threads, a cell, four treadles, a cell, the weft's colours, a margin.
TEST(DraftPicture, PartsWhereWeaversDrawThem) {
  RgbPng png(drawn(twill(), DraftFormat::png));
  ASSERT_TRUE(png.ok());
  EXPECT_EQ(png.width(), 17 * 12 + 1);
  EXPECT_EQ(png.height(), 17 * 12 + 1);
  auto centre = [&](int row, int column) { return png.at(12 * column + 6, 12 * row + 6); };
  std::string down = drawdown_text(twill());
  for (int t = 0; t < 8; ++t) {
    EXPECT_EQ(centre(1, 1 + t), twill().warp_colours[t]) << t;  // the warp's colours on top
    for (int h = 0; h < 4; ++h)  // harness 1 the bottom row of the threading
      EXPECT_EQ(centre(3 + 3 - h, 1 + t), t % 4 == h ? black : white) << t << " " << h;
    for (int p = 0; p < 8; ++p)
      EXPECT_EQ(centre(8 + p, 1 + t),
                down[p * 9 + t] == 'X' ? twill().warp_colours[t] : twill().weft_colours[p])
          << p << " " << t;
  }
  for (int treadle = 0; treadle < 4; ++treadle) {
    for (int h = 0; h < 4; ++h)
      EXPECT_EQ(centre(3 + 3 - h, 10 + treadle), twill().tieup[treadle] >> h & 1 ? black : white);
    for (int p = 0; p < 8; ++p)
      EXPECT_EQ(centre(8 + p, 10 + treadle), p % 4 == treadle ? black : white);
  }
  for (int p = 0; p < 8; ++p) EXPECT_EQ(centre(8 + p, 15), (Rgb{0, 0, 128}));
  EXPECT_EQ(centre(0, 0), white);   // the margin
  EXPECT_EQ(centre(7, 5), white);   // between threading and drawdown
  EXPECT_EQ(centre(12, 9), white);  // between drawdown and treadling
}

TEST(DraftPicture, HeavierLineEveryFourthCell) {
  RgbPng png(drawn(twill(), DraftFormat::png));
  int y = 12 * 9 + 6;                         // inside the second pick
  EXPECT_EQ(png.at(12 * 1, y), black);        // the drawdown's left edge
  EXPECT_EQ(png.at(12 * 2, y), grey);         // after thread 1
  EXPECT_EQ(png.at(12 * 5, y), black);        // after thread 4
  EXPECT_EQ(png.at(12 * 9, y), black);        // after thread 8
  EXPECT_EQ(png.at(12 * 6, 12 * 12), black);  // below pick 4
  EXPECT_EQ(png.at(12 * 6, 12 * 11), grey);   // below pick 3
  EXPECT_EQ(png.at(12 * 6, 12 * 7), black);   // the threading's bottom edge, harness 1 below it
  EXPECT_EQ(png.at(12 * 6, 12 * 6), grey);
  // A heavy line runs unbroken through the thin ones that cross it.
  EXPECT_EQ(png.at(12 * 5, 12 * 9), black);   // after thread 4, below pick 1
  EXPECT_EQ(png.at(12 * 2, 12 * 12), black);  // after thread 1, below pick 4

  Draft wide = twill();
  wide.harnesses = 12;
  EXPECT_EQ(lay_out_draft(wide).heavy_every, 8);
  EXPECT_EQ(lay_out_draft(twill()).heavy_every, 4);
}

TEST(DraftPicture, ALiftplanStandsWhereTheTreadlingDoes) {
  Draft lift = twill();
  lift.treadles = 0;
  lift.tieup.clear();
  lift.picks = {0b0001, 0b0110};
  RgbPng png(drawn(lift, DraftFormat::png));
  auto centre = [&](int row, int column) { return png.at(12 * column + 6, 12 * row + 6); };
  EXPECT_EQ(centre(8, 10), black);  // pick 1 lifts harness 1
  EXPECT_EQ(centre(8, 11), white);
  EXPECT_EQ(centre(9, 11), black);  // pick 2 lifts harnesses 2 and 3
  EXPECT_EQ(centre(9, 12), black);
  EXPECT_EQ(centre(9, 13), white);
  EXPECT_EQ(centre(4, 11), white);  // no tie-up above it
}

std::string drawn(const Draft& d, const DraftOptions& options) {
  std::ostringstream out;
  DraftResult r = draw_draft(d, DraftFormat::png, options, out);
  EXPECT_TRUE(r.ok) << r.error;
  return out.str();
}

Draft without_colours(Draft d) {
  d.warp_colours.clear();
  d.weft_colours.clear();
  return d;
}

// Only the colours a draft without any is read with say nothing of it.
TEST(DraftPicture, DefaultColoursOnly) {
  Draft listed = without_colours(twill());
  listed.warp_colours.assign(8, Rgb{255, 255, 255});
  listed.weft_colours.assign(8, Rgb{0, 0, 170});
  Draft one_warp = listed, one_weft = listed;
  one_warp.warp_colours[7] = Rgb{255, 255, 254};
  one_weft.weft_colours[0] = Rgb{0, 0, 171};
  struct {
    Draft draft;
    bool defaults_only;
  } cases[] = {{without_colours(twill()), true},
               {listed, true},
               {one_warp, false},
               {one_weft, false},
               {twill(), false}};
  for (const auto& c : cases) EXPECT_EQ(default_colours_only(c.draft), c.defaults_only);
}

// As on paper: black where the warp is on top, white where the weft is, no
// strips, the threading a cell from the top; the default for a draft
// without colours, asked for with --structure, and --colour draws a draft
// without colours in the default white and blue.
TEST(DraftPicture, TheStructureViewIsTheDrawdownInBlackAndWhite) {
  constexpr Rgb blue{0, 0, 170};
  struct {
    Draft draft;
    DraftView view;
    bool structure;
  } cases[] = {
      {without_colours(twill()), DraftView::automatic, true},
      {twill(), DraftView::structure, true},
      {twill(), DraftView::automatic, false},
      {without_colours(twill()), DraftView::colour, false},
  };
  std::string down = drawdown_text(twill());
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.view));
    DraftOptions options;
    options.view = c.view;
    RgbPng png(drawn(c.draft, options));
    ASSERT_TRUE(png.ok());
    auto centre = [&](int row, int column) { return png.at(12 * column + 6, 12 * row + 6); };
    // The strips take two rows and two columns.
    int top = c.structure ? 1 : 3;
    EXPECT_EQ(png.width(), (c.structure ? 15 : 17) * 12 + 1);
    EXPECT_EQ(png.height(), (c.structure ? 15 : 17) * 12 + 1);
    for (int t = 0; t < 8; ++t) {
      EXPECT_EQ(centre(top + 3 - t % 4, 1 + t), black);  // the threading
      for (int p = 0; p < 8; ++p) {
        bool up = down[p * 9 + t] == 'X';
        Rgb expected = c.structure ? (up ? black : white)
                       : c.draft.warp_colours.empty()
                           ? (up ? white : blue)
                           : (up ? c.draft.warp_colours[t] : c.draft.weft_colours[p]);
        EXPECT_EQ(centre(top + 5 + p, 1 + t), expected) << p << " " << t;
      }
    }
    EXPECT_EQ(centre(top + 5, 10), black);  // pick 1 on treadle 1
    if (!c.structure) {
      EXPECT_EQ(centre(1, 3), c.draft.warp_colours.empty() ? white : c.draft.warp_colours[2]);
      EXPECT_EQ(centre(8, 15), c.draft.weft_colours.empty() ? blue : c.draft.weft_colours[0]);
    }
  }
}

// Pick 1 at the bottom: the picks read upwards from just above the
// threading, the tie-up below the treadling, harness 1 still the bottom row
// of both, the warp's strip below everything; the heavy lines counted from
// pick 1.
TEST(DraftPicture, PickOneAtTheBottom) {
  Draft d = twill();
  d.picks = {0b0001, 0b0001, 0b0010, 0b0100, 0b1000, 0b0001};  // treadle 1 twice, then up
  DraftOptions options;
  options.pick1_bottom = true;
  RgbPng png(drawn(d, options));
  ASSERT_TRUE(png.ok());
  // Rows: margin, picks 6 to 1, a cell, harnesses 4 to 1, a cell, the warp's strip, margin.
  EXPECT_EQ(png.height(), 15 * 12 + 1);
  auto centre = [&](int row, int column) { return png.at(12 * column + 6, 12 * row + 6); };
  int treadled[] = {0, 0, 1, 2, 3, 0};
  for (int p = 0; p < 6; ++p)
    for (int treadle = 0; treadle < 4; ++treadle)
      EXPECT_EQ(centre(6 - p, 10 + treadle), treadle == treadled[p] ? black : white)
          << p << " " << treadle;
  std::string down = drawdown_text(d);
  for (int p = 0; p < 6; ++p) {
    EXPECT_EQ(centre(6 - p, 15), d.weft_colours[p]);
    for (int t = 0; t < 8; ++t)
      EXPECT_EQ(centre(6 - p, 1 + t),
                down[p * 9 + t] == 'X' ? d.warp_colours[t] : d.weft_colours[p])
          << p << " " << t;
  }
  for (int t = 0; t < 8; ++t)
    EXPECT_EQ(centre(8 + 3 - t % 4, 1 + t), black);  // harness 1 at row 11
  for (int treadle = 0; treadle < 4; ++treadle)
    for (int h = 0; h < 4; ++h)
      EXPECT_EQ(centre(8 + 3 - h, 10 + treadle), d.tieup[treadle] >> h & 1 ? black : white);
  EXPECT_EQ(centre(13, 3), d.warp_colours[2]);   // the strip below the threading
  EXPECT_EQ(centre(7, 5), white);                // between drawdown and threading
  EXPECT_EQ(png.at(12 * 5 + 6, 12 * 7), black);  // below pick 1: the drawdown's edge
  EXPECT_EQ(png.at(12 * 5 + 6, 12 * 3), black);  // above pick 4, counted from the bottom
  EXPECT_EQ(png.at(12 * 5 + 6, 12 * 4), grey);   // above pick 3
  EXPECT_EQ(png.at(12 * 5 + 6, 12 * 1), grey);   // above pick 6, the top edge is thin
}

TEST(DraftPicture, BigDraftsGetSmallerCellsUpToALimit) {
  Draft d;
  d.harnesses = 4;
  d.treadles = 4;
  d.tieup = twill().tieup;
  d.threading.assign(1000, 1);
  d.picks.assign(1000, 1);
  DraftLayout l = lay_out_draft(d);
  EXPECT_EQ(l.pitch, 3);
  EXPECT_LE(l.width(), 4000);
  d.threading.assign(6000, 1);
  EXPECT_EQ(lay_out_draft(d).pitch, 0);
  std::ostringstream out;
  DraftResult r = draw_draft(d, DraftFormat::png, out);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.bad_input);
  EXPECT_EQ(r.error, "too large to draw (6000 threads, 1000 picks); --text writes its drawdown");
}

// A PNG's header and palette, read from its chunks.
struct PngChunks {
  int width = 0, height = 0, bit_depth = 0, colour_type = -1;
  std::vector<Rgb> palette;
};
PngChunks png_chunks(const std::string& png) {
  PngChunks c;
  auto number = [&](std::size_t at) {
    return static_cast<int>(
        static_cast<std::uint8_t>(png[at]) << 24 | static_cast<std::uint8_t>(png[at + 1]) << 16 |
        static_cast<std::uint8_t>(png[at + 2]) << 8 | static_cast<std::uint8_t>(png[at + 3]));
  };
  for (std::size_t at = 8; at + 8 <= png.size();) {
    int length = number(at);
    std::string type = png.substr(at + 4, 4);
    std::size_t data = at + 8;
    if (type == "IHDR") {
      c.width = number(data);
      c.height = number(data + 4);
      c.bit_depth = png[data + 8];
      c.colour_type = png[data + 9];
    } else if (type == "PLTE") {
      for (int i = 0; i + 2 < length; i += 3)
        c.palette.push_back({static_cast<std::uint8_t>(png[data + i]),
                             static_cast<std::uint8_t>(png[data + i + 1]),
                             static_cast<std::uint8_t>(png[data + i + 2])});
    }
    at = data + length + 4;  // the data and its CRC
  }
  return c;
}

std::vector<Rgb> sorted(std::vector<Rgb> colours) {
  std::sort(colours.begin(), colours.end(),
            [](Rgb a, Rgb b) { return std::tie(a.r, a.g, a.b) < std::tie(b.r, b.g, b.b); });
  return colours;
}

// The PNG holds a palette of the colours drawn, each once, at the fewest
// bits a pixel that index it; past a palette's 256 colours it is RGB. Each
// is read back to the colours drawn.
TEST(DraftPicture, PngHasAPaletteOfTheDraftsColours) {
  std::string png = drawn(twill(), DraftFormat::png);
  PngChunks chunks = png_chunks(png);
  EXPECT_EQ(chunks.colour_type, 3);  // a palette
  EXPECT_EQ(chunks.bit_depth, 4);    // six colours
  EXPECT_EQ(chunks.width, 205);
  EXPECT_EQ(
      sorted(chunks.palette),
      (std::vector<Rgb>{
          {0, 0, 0}, {0, 0, 128}, {160, 160, 160}, {200, 0, 0}, {230, 180, 0}, {255, 255, 255}}));

  Draft plain = twill();  // drawn as its structure: paper, ink and the thin lines
  plain.warp_colours.clear();
  plain.weft_colours.clear();
  PngChunks three = png_chunks(drawn(plain, DraftFormat::png));
  EXPECT_EQ(three.bit_depth, 2);
  EXPECT_EQ(three.palette.size(), 3u);

  Draft many = twill();  // 300 warp colours
  many.threading.clear();
  many.warp_colours.clear();
  for (int t = 0; t < 300; ++t) {
    many.threading.push_back(Mask{1} << (t % 4));
    many.warp_colours.push_back(Rgb{static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(t / 2),
                                    static_cast<std::uint8_t>(255 - t / 3)});
  }
  std::string rgb = drawn(many, DraftFormat::png);
  PngChunks rgb_chunks = png_chunks(rgb);
  EXPECT_EQ(rgb_chunks.colour_type, 2);
  EXPECT_EQ(rgb_chunks.bit_depth, 8);
  EXPECT_TRUE(rgb_chunks.palette.empty());
  RgbPng back(rgb);
  ASSERT_TRUE(back.ok());
  DraftLayout l = lay_out_draft(many);
  for (int t : {0, 1, 150, 299})  // the warp's strip
    EXPECT_EQ(back.at(l.pitch * (l.drawdown_column + t) + l.pitch / 2,
                      l.pitch * l.warp_strip_row + l.pitch / 2),
              many.warp_colours[t])
        << t;
}

using DraftFiles = ScratchFolder;

TEST_F(DraftFiles, SvgAndPdfParse) {
  write_file(path("twill.svg"), drawn(twill(), DraftFormat::svg));
  if (have("python3")) {
    Shell svg = shell(
        "python3 -c \"import sys, xml.etree.ElementTree as E\n"
        "r = E.parse(sys.argv[1]).getroot(); print(r.tag, r.get('width'), r.get('height'))\" " +
        path("twill.svg"));
    EXPECT_EQ(svg.out, "{http://www.w3.org/2000/svg}svg 205pt 205pt\n");
  }
  // The heavy lines are drawn last, over the thin ones, as in the PNG.
  std::string svg = read_file(path("twill.svg"));
  std::size_t grey_lines = svg.find("fill:rgb(62.745098%,62.745098%,62.745098%)");
  ASSERT_NE(grey_lines, std::string::npos);
  EXPECT_NE(svg.find("fill:rgb(0%,0%,0%)", grey_lines), std::string::npos);
  write_file(path("twill.pdf"), drawn(twill(), DraftFormat::pdf));
  if (have("pdfinfo")) {
    Shell pdf = shell("pdfinfo " + path("twill.pdf"));
    EXPECT_EQ(pdf.status, 0);
    EXPECT_NE(pdf.out.find("Pages:           1"), std::string::npos) << pdf.out;
    EXPECT_NE(pdf.out.find("612 x 792 pts (letter)"), std::string::npos) << pdf.out;
  }
}

}  // namespace
}  // namespace volan::tools
