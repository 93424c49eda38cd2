/*
 * Checks the drawdown window as plain data, with no console: how thread colours are chosen, how
 * crossings become cells, how the window moves, which cells are rewritten and what the status line
 * says. Most of it runs tables of cases, each naming its input in the failure message. For the
 * cloth itself, a draft's thread colours go with the draft into the weaving of a window, and a
 * helper turns the resulting cells into rows of hex digits that can be compared by eye. The tests
 * share no state, and each builds its own drafts and windows.
 */
#include "drawdown/cloth.h"

#include <gtest/gtest.h>

#include "console/screen/layout.h"
#include "drawdown/draft_fixtures_test.h"

namespace volan::drawdown {
namespace {

using draft::Rgb;

// The 0,0,85 case is 85 away from both black and blue 0,0,170, so 0 wins; one step more, 0,0,86,
// is 84 from blue and gives 1.
TEST(NearestColour, SquaredDistanceToTheSixteen) {
  struct Case {
    Rgb rgb;
    int colour;
  } cases[] = {
      // 255,128,0 is as near 12 as 6, and 0,0,85 as near 1 as 0: the lower
      // number holds; 42 and 43 grey lie either side of black and grey 8.
      {{0, 0, 0}, 0},     {{0xAA, 0x55, 0x00}, 6}, {{0xFF, 0xFF, 0xFF}, 15}, {{255, 128, 40}, 12},
      {{255, 128, 0}, 6}, {{42, 42, 42}, 0},       {{43, 43, 43}, 8},        {{250, 250, 250}, 15},
      {{128, 0, 128}, 5}, {{0, 0, 85}, 0},         {{0, 0, 86}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(nearest_colour(c.rgb), c.colour)
        << int(c.rgb.r) << "," << int(c.rgb.g) << "," << int(c.rgb.b);
  // The screen draws the same sixteen.
  EXPECT_EQ(display_colours, palette);
}

// Whether the plain pair is used depends on the display colours, not the RGB values: red and dark
// red differ but both show as 4. A warp of blues beside a weft without colours would show 1
// throughout, so it falls back as well.
TEST(ThreadColours, NearestOrThePlainPairWhenTheyWouldNotShowTheWeave) {
  const Rgb red{200, 10, 10}, dark_red{150, 0, 0}, black{0, 0, 0}, white{255, 255, 255};
  struct Case {
    const char* what;
    std::vector<Rgb> warp, weft;
    std::vector<std::uint8_t> warp_shown, weft_shown;
  } cases[] = {
      {"no colours", {}, {}, {15, 15}, {1, 1, 1}},
      {"one colour shown", {red, dark_red}, {red, red, dark_red}, {15, 15}, {1, 1, 1}},
      {"warp only, in the weft's plain blue", {{0, 0, 170}, {0, 0, 160}}, {}, {15, 15}, {1, 1, 1}},
      {"warp only, two", {red, white}, {}, {4, 15}, {1, 1, 1}},
      // Colour and weave: the same two colours in warp and weft stay as they are.
      {"colour and weave", {black, white}, {white, black, white}, {0, 15}, {15, 0, 15}},
  };
  for (const Case& c : cases) {
    draft::Draft d = straight_draft(2, 3);
    d.warp_colours = c.warp;
    d.weft_colours = c.weft;
    ThreadColours shown = thread_colours(d);
    EXPECT_EQ(shown.warp, c.warp_shown) << c.what;
    EXPECT_EQ(shown.weft, c.weft_shown) << c.what;
  }
}

// Each cell as the hex digit of its colour, "." where it is blank.
std::vector<std::string> colour_rows(const Window& w, int rows, int columns) {
  std::vector<std::string> out;
  for (int r = 0; r < rows; ++r) {
    std::string line;
    for (int c = 0; c < columns; ++c) {
      const Cell& cell = w[r][c];
      // A black block is not blank: it has character 219 and attribute 0, so it comes out as "0",
      // not ".".
      if (cell == Cell{}) {
        line += '.';
      } else {
        EXPECT_EQ(cell.ch, 219) << r << "," << c;
        line += "0123456789ABCDEF"[cell.attr & 15];
        // The background half of the attribute must be 0, as the digit shows only the foreground
        // half.
        EXPECT_EQ(cell.attr >> 4, 0) << r << "," << c;
      }
    }
    out.push_back(line);
  }
  return out;
}

// Warp is 4 4 4 F F F and weft 0 E 0. In row 0 threads 1, 2, 5 and 6 are on top and show their own
// colour, while 3 and 4 show the black pick: 4400FF.
TEST(Window, TwillCellByCell) {
  draft::Draft d = twill();
  d.warp_colours = {{170, 0, 0},     {170, 0, 0},     {170, 0, 0},
                    {250, 250, 250}, {250, 250, 250}, {250, 250, 250}};
  d.weft_colours = {{0, 0, 0}, {255, 255, 85}, {0, 0, 0}};
  Window w = window_cells(d, thread_colours(d), {});
  EXPECT_EQ(colour_rows(w, 4, 8), (std::vector<std::string>{
                                      "4400FF..",
                                      "E44EEF..",
                                      "004F00..",
                                      "........",
                                  }));
  // The rest of the window: from column 6 beside the three picks, and whole rows below them.
  for (int r = 0; r < window_picks; ++r)
    for (int c = r < 3 ? 6 : 0; c < window_threads; ++c)
      EXPECT_EQ(w[r][c], Cell{}) << r << "," << c;
}

TEST(Window, StartsAtItsFirstThreadAndPick) {
  // Every thread on harness 1 but thread 81 on 2; every pick lifts 1 but pick 21 lifts 2.
  draft::Draft d = straight_draft(100, 30);
  d.harnesses = 2;
  d.treadles = 2;
  // One mask for each treadle: value 1 is harness 1, value 2 is harness 2.
  d.tieup = {1, 2};
  std::fill(d.threading.begin(), d.threading.end(), 1);
  std::fill(d.picks.begin(), d.picks.end(), 1);
  d.threading[80] = 2;
  d.picks[20] = 2;
  Window w = window_cells(d, thread_colours(d), {80, 20});
  // Threads 81 to 100 fill 20 columns and picks 21 to 30 fill 10 rows, so 22 by 11 takes in the
  // blank edge. Row 0 is pick 21, which lifts thread 81 alone: one F, then weft.
  std::vector<std::string> rows = colour_rows(w, 11, 22);
  EXPECT_EQ(rows[0], "F1111111111111111111..");
  EXPECT_EQ(rows[1], "1FFFFFFFFFFFFFFFFFFF..");
  EXPECT_EQ(rows[9], "1FFFFFFFFFFFFFFFFFFF..");
  EXPECT_EQ(rows[10], "......................");
}

// A move on needs at least one thread or pick at the new start: from 0 with 81 threads it goes to
// 80, but with 80 threads it stays.
TEST(Window, MovesStayAtEveryEnd) {
  struct Case {
    Position at;
    Move move;
    int threads, picks;
    Position to;
  } cases[] = {
      {{0, 0}, Move::right, 200, 45, {80, 0}},    {{80, 0}, Move::right, 200, 45, {160, 0}},
      {{160, 0}, Move::right, 200, 45, {160, 0}}, {{80, 0}, Move::right, 160, 45, {80, 0}},
      {{0, 0}, Move::right, 80, 45, {0, 0}},      {{0, 0}, Move::right, 81, 45, {80, 0}},
      {{160, 0}, Move::left, 200, 45, {80, 0}},   {{80, 0}, Move::left, 200, 45, {0, 0}},
      {{0, 0}, Move::left, 200, 45, {0, 0}},      {{0, 0}, Move::down, 200, 45, {0, 20}},
      {{0, 20}, Move::down, 200, 45, {0, 40}},    {{0, 40}, Move::down, 200, 45, {0, 40}},
      {{0, 20}, Move::down, 200, 40, {0, 20}},    {{0, 40}, Move::up, 200, 45, {0, 20}},
      {{0, 20}, Move::up, 200, 45, {0, 0}},       {{0, 0}, Move::up, 200, 45, {0, 0}},
      {{0, 0}, Move::right, 0, 0, {0, 0}},        {{0, 0}, Move::down, 0, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    Position to = moved(c.at, c.move, c.threads, c.picks);
    EXPECT_EQ(to, c.to) << c.at.thread << "," << c.at.pick << " move " << int(c.move) << " in "
                        << c.threads << "x" << c.picks;
  }
}

// A run ends where the attribute changes, even between neighbouring cells: columns 0 to 2 in
// colour 4 and 3 to 4 in colour 1 make two runs. The third is the window's last corner.
TEST(Window, OnlyCellsThatDifferAreWritten) {
  Window wanted{};
  for (int c = 0; c < 3; ++c) wanted[0][c] = {219, 4};
  for (int c = 3; c < 5; ++c) wanted[0][c] = {219, 1};
  wanted[19][79] = {219, 2};
  Window shown{};
  std::vector<CellRun> runs = changed_runs(shown, wanted);
  // Stops the test on a wrong count, since the lines below index the runs.
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].row, 0);
  EXPECT_EQ(runs[0].column, 0);
  EXPECT_EQ(runs[0].attr, 4);
  EXPECT_EQ(runs[0].text, "\xDB\xDB\xDB");
  EXPECT_EQ(runs[1].column, 3);
  EXPECT_EQ(runs[1].attr, 1);
  EXPECT_EQ(runs[1].text, "\xDB\xDB");
  EXPECT_EQ(runs[2].row, 19);
  EXPECT_EQ(runs[2].column, 79);

  // Once the screen shows it, nothing; one cell changed, that cell alone.
  EXPECT_TRUE(changed_runs(wanted, wanted).empty());
  shown = wanted;
  wanted[0][1] = {219, 1};
  runs = changed_runs(shown, wanted);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].column, 1);
  EXPECT_EQ(runs[0].text, "\xDB");
  // A blank where a block was.
  wanted[0][1] = Cell{};
  // The shown window still has the block in colour 4 here, so the blank must be written over it,
  // as a space in the default attribute.
  runs = changed_runs(shown, wanted);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].text, " ");
  EXPECT_EQ(runs[0].attr, 7);
}

// Singular or plural follows what is in the window, not the total: at thread 80 of 81 only one is
// left, giving "WARP 81 OF 81" with no range. No treadles means a liftplan.
TEST(StatusLine, ShownThreadsAndPicksAndTheLoom) {
  struct Case {
    int threads, picks, harnesses, treadles;
    Position at;
    const char* line;
  } cases[] = {
      {400,
       300,
       8,
       10,
       {80, 280},
       "WARP 81-160 OF 400  PICKS 281-300 OF 300  8 HARNESSES, 10 TREADLES"},
      {1, 1, 1, 0, {0, 0}, "WARP 1 OF 1  PICK 1 OF 1  1 HARNESS, LIFTPLAN"},
      {81, 21, 2, 1, {80, 20}, "WARP 81 OF 81  PICK 21 OF 21  2 HARNESSES, 1 TREADLE"},
      {0, 0, 4, 4, {0, 0}, "NO WARP  NO PICKS  4 HARNESSES, 4 TREADLES"},
      {10000,
       10000,
       64,
       64,
       {9920, 9980},
       "WARP 9921-10000 OF 10000  PICKS 9981-10000 OF 10000  64 HARNESSES, 64 TREADLES"},
  };
  for (const Case& c : cases) {
    draft::Draft d = straight_draft(c.threads, c.picks);
    d.harnesses = c.harnesses;
    d.treadles = c.treadles;
    std::string line = status_line(d, c.at);
    EXPECT_EQ(line, c.line);
    // The line has to fit the 80 columns; the case of 10000 threads and picks takes 78.
    EXPECT_LE(line.size(), 80u);
  }
}

}  // namespace
}  // namespace volan::drawdown
