// volan-draft --fit: a draft's picture within a bound, read back and compared
// with the whole picture crossing by crossing.
#include <gtest/gtest.h>

#include "draft/wif.h"
#include "tools/test_support.h"

namespace volan::tools {
namespace {

using namespace testing;

// Four harnesses and four treadles of a twill's tie-up, threaded and
// treadled in no repeat, so that a crossing drawn from the wrong thread or
// pick shows.
draft::Draft uneven(int threads, int picks, bool coloured = false) {
  draft::Draft d;
  d.title = "Uneven";
  d.program = "TEST";
  d.harnesses = 4;
  d.treadles = 4;
  for (int t = 0; t < threads; ++t) d.threading.push_back(draft::Mask{1} << (t * t + t / 3) % 4);
  d.tieup = {0b0011, 0b0110, 0b1100, 0b1001};
  for (int p = 0; p < picks; ++p) d.picks.push_back(draft::Mask{1} << (p * p / 2 + p) % 4);
  if (coloured) {
    for (int t = 0; t < threads; ++t)
      d.warp_colours.push_back(t % 7 < 3 ? draft::Rgb{20, 60, 150} : draft::Rgb{240, 230, 200});
    for (int p = 0; p < picks; ++p)
      d.weft_colours.push_back(p % 5 < 2 ? draft::Rgb{120, 20, 40} : draft::Rgb{250, 200, 0});
  }
  return d;
}

// Where a picture's cells lie: `pitch` pixels a cell, a cell's colour read
// at its middle (inside the grid lines where there are any).
struct Cells {
  const Png& png;
  int pitch;
  bool grid;
  std::uint32_t at(int column, int row) const {
    int middle = grid ? pitch / 2 + 1 : pitch / 2;
    return png.at(column * pitch + middle, row * pitch + middle);
  }
};

class VolanDraftFit : public ScratchFolder {};

// Each case drawn with --fit and without; every crossing, threading cell
// and treadling cell of the fitted picture is the whole picture's. Four
// harnesses and treadles: the drawdown starts at column 1, and at row 6 (8
// with the warp's colour strip) with pick 1 at the top, at row 1 with pick 1
// at the bottom.
TEST_F(VolanDraftFit, TheFittedPictureIsTheWholeOnesCellsWithinTheBound) {
  struct {
    int fit;
    const char* more;
    int threads, picks;
    bool coloured;
    int width, height, pitch;
    bool grid;
    int threads_shown, picks_shown;
  } cases[] = {
      // Small enough to be drawn as usual, at 12 pixels a cell.
      {256, "", 8, 4, false, 181, 133, 12, true, 8, 4},
      // Smaller cells, the grid kept.
      {100, "", 8, 4, false, 91, 67, 6, true, 8, 4},
      // Two pixels a cell and one, whole, without the grid.
      {400, "", 150, 150, false, 314, 314, 2, false, 150, 150},
      {256, "", 150, 150, false, 157, 157, 1, false, 150, 150},
      // The first threads and picks that fit at a pixel a crossing.
      {100, "", 150, 150, false, 100, 100, 1, false, 93, 93},
      {256, "", 400, 40, false, 256, 47, 1, false, 249, 40},
      {120, "--pick1 bottom", 150, 150, false, 120, 120, 1, false, 113, 113},
      {120, "--colour", 150, 150, true, 120, 120, 1, false, 111, 111},
      {120, "--colour --pick1 bottom", 150, 150, true, 120, 120, 1, false, 111, 111},
  };
  for (const auto& c : cases) {
    std::string more = c.more;
    SCOPED_TRACE("--fit " + std::to_string(c.fit) + " " + more + ", " + std::to_string(c.threads) +
                 " threads");
    write_file(path("d.wif"), draft::format_wif(uneven(c.threads, c.picks, c.coloured)));
    ASSERT_EQ(
        tool("volan-draft", "--fit " + std::to_string(c.fit) + " " + more + " d.wif -o fit.png")
            .status,
        0);
    ASSERT_EQ(tool("volan-draft", more + " d.wif -o whole.png").status, 0);
    Png fit(read_file(path("fit.png"))), whole(read_file(path("whole.png")));
    ASSERT_TRUE(fit.ok() && whole.ok());
    EXPECT_EQ(fit.width(), c.width);
    EXPECT_EQ(fit.height(), c.height);
    int strip = c.coloured ? 2 : 0;
    // The whole picture's columns: the margins and gaps, the threads, the
    // treadles and the weft's colour strip.
    int whole_pitch = (whole.width() - 1) / (3 + c.threads + 4 + strip);
    Cells small{fit, c.pitch, c.grid}, large{whole, whole_pitch, true};
    bool bottom = more.find("bottom") != std::string::npos;
    // The rows of the threading's harness h (from 0) and of pick p, and the
    // treadling's first column, in a picture of `picks` picks and `threads`.
    auto harness_row = [&](int picks, int h) { return (bottom ? picks + 2 : 1 + strip) + 3 - h; };
    auto pick_row = [&](int picks, int p) { return bottom ? 1 + picks - 1 - p : 6 + strip + p; };
    int mismatches = 0;
    for (int t = 0; t < c.threads_shown; ++t) {
      for (int p = 0; p < c.picks_shown; ++p)
        mismatches +=
            small.at(1 + t, pick_row(c.picks_shown, p)) != large.at(1 + t, pick_row(c.picks, p));
      for (int h = 0; h < 4; ++h)
        mismatches += small.at(1 + t, harness_row(c.picks_shown, h)) !=
                      large.at(1 + t, harness_row(c.picks, h));
    }
    for (int p = 0; p < c.picks_shown; ++p)
      for (int treadle = 0; treadle < 4; ++treadle)
        mismatches += small.at(c.threads_shown + 2 + treadle, pick_row(c.picks_shown, p)) !=
                      large.at(c.threads + 2 + treadle, pick_row(c.picks, p));
    EXPECT_EQ(mismatches, 0);
    if (!c.grid) {  // no grid line's grey anywhere in the drawdown
      int grey = 0;
      for (int x = c.pitch; x < (1 + c.threads_shown) * c.pitch; ++x)
        grey += fit.at(x, pick_row(c.picks_shown, 0) * c.pitch) == 0xA0A0A0;
      EXPECT_EQ(grey, 0);
    }
  }
}

// A draft too large to be drawn whole is drawn fitted: its first threads and
// picks, as in the picture of a smaller draft that begins as it does.
TEST_F(VolanDraftFit, ADraftTooLargeToDrawHasAFittedPicture) {
  write_file(path("huge.wif"), draft::format_wif(uneven(10000, 10000)));
  write_file(path("first.wif"), draft::format_wif(uneven(400, 400)));
  Shell refused = tool("volan-draft", "huge.wif -o huge.png");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "volan-draft: huge.wif: too large to draw (10000 threads, 10000 picks); --text writes "
            "its drawdown\n");
  ASSERT_EQ(tool("volan-draft", "--fit 256 huge.wif -o huge.png").status, 0);
  ASSERT_EQ(tool("volan-draft", "--fit 256 first.wif -o first.png").status, 0);
  Png huge(read_file(path("huge.png")));
  ASSERT_TRUE(huge.ok());
  EXPECT_EQ(huge.width(), 256);
  EXPECT_EQ(huge.height(), 256);
  EXPECT_EQ(read_file(path("huge.png")), read_file(path("first.png")));
  // The largest bound draws it whole, a pixel a crossing: its size read
  // from the PNG's header, the picture too large to read back here.
  ASSERT_EQ(tool("volan-draft", "--fit 16384 huge.wif -o huge.png").status, 0);
  EXPECT_EQ(read_file(path("huge.png")).substr(16, 8),
            std::string("\0\0\x27\x17\0\0\x27\x17", 8));  // 10007 by 10007
}

TEST_F(VolanDraftFit, AnSvgIsFittedToo) {
  write_file(path("d.wif"), draft::format_wif(uneven(150, 150)));
  ASSERT_EQ(tool("volan-draft", "--fit 100 d.wif -o d.svg").status, 0);
  std::string svg = read_file(path("d.svg"));
  EXPECT_NE(svg.find("width=\"100\""), std::string::npos) << svg.substr(0, 300);
  EXPECT_NE(svg.find("height=\"100\""), std::string::npos) << svg.substr(0, 300);
}

TEST_F(VolanDraftFit, ABoundItCannotTakeIsRefused) {
  write_file(path("d.wif"), draft::format_wif(uneven(8, 4)));
  struct {
    const char* arguments;
    const char* message;
  } cases[] = {
      {"--fit 99 d.wif",
       "--fit: Value 99 not in range 100 to 16384\nRun with --help for more information.\n"},
      {"--fit 16385 d.wif",
       "--fit: Value 16385 not in range 100 to 16384\nRun with --help for more information.\n"},
      {"--fit wide d.wif", nullptr},
      {"--fit d.wif", nullptr},
      {"--fit 256 d.wif -o d.pdf",
       "volan-draft: d.pdf: --fit is for a PNG or an SVG; a PDF is set on pages\n"},
      {"--fit 256 --text d.wif",
       "volan-draft: --text: writes the drawdown alone; it takes no drawing options\n"},
      {"--fit 256 d.wif -o copy.wif",
       "volan-draft: copy.wif: is the draft as WIF; it takes no drawing options\n"},
  };
  for (const auto& c : cases) {
    Shell r = tool("volan-draft", c.arguments);
    EXPECT_EQ(r.status, 2) << c.arguments;
    if (c.message)
      EXPECT_EQ(r.err, c.message) << c.arguments;
    else
      EXPECT_NE(r.err, "") << c.arguments;
    EXPECT_EQ(r.out, "") << c.arguments;
  }
  EXPECT_EQ(files(), std::vector<std::string>{"d.wif"});
}

}  // namespace
}  // namespace volan::tools
