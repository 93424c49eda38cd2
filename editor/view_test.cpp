// The editor's screen, read off the console's cell screen cell by cell.
#include "editor/view.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <utility>

#include "console/testing/scripted.h"
#include "editor/screen_test.h"
#include "suite/suite.h"

namespace volan::editor {
namespace {

struct Screenful {
  explicit Screenful(CellSize window = min_cell_size, ColourDepth depth = ColourDepth::direct) {
    front.window = window;
    front.depth = depth;
    con.use_cell_screen();
  }
  ScriptedFrontEnd front{{}};
  Console con{front, suite::console_policy(), Screen{}, 0};
  View view;
  const CellScreen& screen() const { return *con.cell_screen(); }
  void draw(Scene s, bool follow = true) {
    s.true_colour = front.depth != ColourDepth::sixteen;
    view.draw(con, s, follow);
  }
  std::string row(int r) const { return screen().row_text(r - 1); }
};

const Rgb grey{128, 128, 128};

// The twill at 80 x 25: the ruler, the warp colours, the frame, the
// threading with its harness numbers and the tie-up, the drawdown in the
// yarns' own colours, the treadling, the weft colours, the status rows.
TEST(View, TwillAsWeaversDrawItAt80By25) {
  draft::Draft d = twill();
  Screenful f;
  f.draw({d, {}});
  const CellScreen& s = f.screen();
  // Row 1: each treadle's number over the tie-up (columns 13 to 16, just
  // right of the last thread).
  EXPECT_EQ(f.row(1), "            1234");
  // Row 2: a cell per thread in its colour, from column 4.
  EXPECT_EQ(s.at(1, 3).bg, (Rgb{200, 0, 0}));
  EXPECT_EQ(s.at(1, 7).bg, (Rgb{150, 0, 0}));
  EXPECT_EQ(s.at(1, 2).bg, (Rgb{0, 0, 0}));
  // Row 3: the frame in mid grey from column 3 to 17, arrows over thread 1
  // and treadle 1.
  for (int c = 2; c < 17; ++c) EXPECT_EQ(s.at(2, c).bg, grey) << c;
  EXPECT_EQ(s.at(2, 3).ch, 31);
  EXPECT_EQ(s.at(2, 12).ch, 31);
  EXPECT_EQ(s.at(2, 17).bg, (Rgb{0, 0, 0}));
  // Rows 4 to 7: harness 4 down to 1, each numbered, framed at columns 3,
  // 12 and 17; the tie-up in columns 13 to 16.
  std::vector<std::string> threading, tieup;
  for (int row = 4; row <= 7; ++row) {
    threading.push_back(f.row(row).substr(0, 2) + squares(s, row, 4, 9));
    tieup.push_back(squares(s, row, 13, 4));
    EXPECT_EQ(s.at(row - 1, 2).bg, grey);
    EXPECT_EQ(s.at(row - 1, 11).bg, grey);
    EXPECT_EQ(s.at(row - 1, 16).bg, grey);
  }
  EXPECT_EQ(threading,
            (std::vector<std::string>{" 4...X...X?", " 3..X...X.?", " 2.X...X..?", " 1X...X...?"}));
  EXPECT_EQ(tieup, (std::vector<std::string>{"..XX", ".XX.", "XX..", "X..X"}));
  EXPECT_EQ(s.at(6, 11).ch, 17);  // harness 1 pointed at from both sides of the tie-up
  EXPECT_EQ(s.at(6, 16).ch, 17);
  // Row 8 framed; the drawdown from row 9, picks 1 and 2 in one row, each
  // crossing in its yarn's own colour.
  EXPECT_EQ(s.at(7, 10).bg, grey);
  const Rgb red{200, 0, 0}, dark{150, 0, 0}, black{0, 0, 0};
  EXPECT_EQ(s.at(8, 3).ch, 223);
  EXPECT_EQ(s.at(8, 3).fg, red);    // thread 1 up at pick 1
  EXPECT_EQ(s.at(8, 3).bg, black);  // and down at pick 2
  EXPECT_EQ(s.at(8, 7).fg, dark);
  EXPECT_EQ(s.at(8, 5).fg, black);
  // The treadling (pick 1 on treadle 1), the weft colours in column 18.
  EXPECT_EQ(uppers(s, 9, 13, 4) + lowers(s, 9, 13, 4), "07777077");
  EXPECT_EQ(s.at(8, 17).fg, black);
  // Under the last pick (6, on row 11), the frame's bottom row; nothing
  // under it down to the status rows.
  EXPECT_EQ(s.at(11, 10).bg, grey);
  EXPECT_EQ(s.at(12, 10).bg, black);
  for (int row = 13; row <= 21; ++row) {
    EXPECT_EQ(f.row(row), "") << row;
    for (int c = 0; c < 80; ++c) EXPECT_EQ(s.at(row - 1, c).bg, black) << row << "," << c + 1;
  }
  EXPECT_EQ(f.row(22), "THREAD 1 OF 8  PICK 1 OF 6  HARNESS 1 OF 4  TREADLE 1 OF 4");
  EXPECT_EQ(f.row(23), "LONGEST FLOAT: FACE WARP 0, WEFT 0; BACK WARP 0, WEFT 0 (LIMIT 7)");
}

// 160 x 50: a 28-harness draft of 300 threads and 100 picks fills the
// window, numbered every ten along the threading and down the picks.
TEST(View, ALargeDraftFillsALargeWindowWithRulers) {
  draft::Draft d;
  d.title = "Network twill";
  d.harnesses = 28;
  d.treadles = 28;
  for (int t = 0; t < 300; ++t) d.threading.push_back(bit(t % 28 + 1));
  for (int k = 0; k < 28; ++k) d.tieup.push_back(bit(k + 1) | bit((k + 1) % 28 + 1));
  for (int p = 0; p < 100; ++p) d.picks.push_back(bit(p % 28 + 1));
  Screenful small, large(CellSize{160, 50});
  small.draw({d, {}});
  large.draw({d, {}});
  const Layout &s = small.view.layout(), &l = large.view.layout();
  EXPECT_EQ(s.harness_rows, 8);
  EXPECT_EQ(s.thread_columns * s.picks_shown(), 44 * 16);
  EXPECT_EQ(l.harness_rows, 20);
  EXPECT_EQ(l.treadle_columns, 28);
  EXPECT_EQ(l.thread_columns, 118);
  EXPECT_EQ(l.picks_shown(), 42);
  // Numbers every ten, each ending over its thread; harness numbers at the
  // threading's side; each treadle's last digit over the tie-up.
  std::string ruler = large.row(1);
  EXPECT_EQ(ruler.substr(0, 33), "           10        20        30");
  EXPECT_EQ(ruler.substr(l.treadle_left() - 1, 12), "123456789012");
  EXPECT_EQ(large.row(l.threading_top()).substr(0, 2), "20");
  EXPECT_EQ(large.row(l.threading_bottom()).substr(0, 2), " 1");
  // Pick 10 is the lower pick of the drawdown's fifth row.
  EXPECT_EQ(large.row(l.drawdown_top() + 4).substr(l.pick_numbers() - 1), "10");
  EXPECT_EQ(large.row(l.drawdown_top() + 9).substr(l.pick_numbers() - 1), "20");
  // The title on the status row.
  EXPECT_EQ(large.row(47),
            "THREAD 1 OF 300  PICK 1 OF 100  HARNESS 1 OF 28  TREADLE 1 OF 28  Network twill");
}

// A draft smaller than the window: the tie-up and the treadling stand just
// right of its last thread and the frame closes just under its last pick,
// the same cells in a small window as in a large one; under the frame
// nothing down to the status rows.
TEST(View, ASmallDraftsGridsStandBesideIt) {
  draft::Draft d;
  d.harnesses = 8;
  d.treadles = 6;
  for (int t = 0; t < 20; ++t) d.threading.push_back(bit(t % 8 + 1));
  for (int k = 0; k < 6; ++k) d.tieup.push_back(bit(k + 1));
  for (int p = 0; p < 9; ++p) d.picks.push_back(bit(p % 6 + 1));
  for (CellSize window : {CellSize{80, 25}, CellSize{160, 50}}) {
    SCOPED_TRACE(std::to_string(window.columns) + " x " + std::to_string(window.rows));
    Screenful f(window);
    f.draw({d, {}});
    const CellScreen& s = f.screen();
    const Rgb black{0, 0, 0};
    // Threads in columns 4 to 23, the frame at 24, treadles 25 to 30, the
    // frame at 31, the weft colours at 32.
    EXPECT_EQ(f.row(1), "           10        20 123456");
    for (int c = 3; c <= 31; ++c) EXPECT_EQ(s.at(2, c - 1).bg, grey) << c;
    EXPECT_EQ(s.at(2, 31).bg, black);
    EXPECT_EQ(squares(s, 11, 4, 21), "X.......X.......X...?");  // harness 1
    EXPECT_EQ(squares(s, 11, 25, 7), "X.....?");
    EXPECT_EQ(s.at(10, 30).ch, 17);  // harness 1 pointed at beside the tie-up
    // Nine picks on rows 13 to 17, the last (on treadle 3) alone in its row's upper half;
    // the frame's bottom on row 18.
    EXPECT_EQ(uppers(s, 17, 25, 6) + "/" + lowers(s, 17, 25, 6), "770777/000000");
    EXPECT_EQ(s.at(16, 31).ch, 223);  // the weft colours' cell of pick 9
    EXPECT_EQ(s.at(16, 31).bg, black);
    for (int c = 3; c <= 31; ++c) EXPECT_EQ(s.at(17, c - 1).bg, grey) << c;
    for (int row = 19; row < status_row_of(window.rows); ++row)
      for (int c = 0; c < window.columns; ++c) {
        EXPECT_EQ(s.at(row - 1, c).ch, ' ') << row << "," << c + 1;
        EXPECT_EQ(s.at(row - 1, c).bg, black) << row << "," << c + 1;
      }
    EXPECT_EQ(f.row(status_row_of(window.rows)),
              "THREAD 1 OF 20  PICK 1 OF 9  HARNESS 1 OF 8  TREADLE 1 OF 6");
    // The press finds the cells where they are drawn.
    EXPECT_EQ(f.view.place_at(11, 25, d, {}), (Cursor{Grid::tieup, 0, 0, 0, 0}));
    EXPECT_EQ(f.view.place_at(17, 32, d, {}), (Cursor{Grid::weft_colours, 0, 8, 0, 0}));
    EXPECT_EQ(f.view.place_at(11, 33, d, {}), std::nullopt);
  }
}

// Each yarn bears its colour's number, the digit that gives that colour: on
// the warp colours' row, and beside the weft colours, the upper pick's
// number then the lower's. The draft's colours are numbered in order of
// use, the warp first; a tenth colour and later have a dot (no digit gives
// them). Black on a light yarn, white on a dark one; the same cells in a
// small window and a large one.
TEST(View, YarnsBearTheirColoursNumbers) {
  const draft::Rgb navy{0, 0, 128}, natural{240, 234, 214}, late{10, 10, 10};
  draft::Draft d = twill();
  d.harnesses = 4;
  d.threading.clear();
  d.warp_colours = {navy, navy, natural, natural};
  for (int k = 3; k <= 10; ++k)  // eight more colours, the last the tenth
    d.warp_colours.push_back({static_cast<std::uint8_t>(20 * k), 60, 0});
  for (std::size_t t = 0; t < d.warp_colours.size(); ++t) d.threading.push_back(bit(t % 4 + 1));
  d.picks.resize(5, bit(1));
  d.weft_colours = {natural, navy, natural, late, navy};
  for (CellSize window : {CellSize{80, 25}, CellSize{160, 50}}) {
    SCOPED_TRACE(std::to_string(window.columns) + " x " + std::to_string(window.rows));
    Screenful f(window);
    f.draw({d, {}});
    const CellScreen& s = f.screen();
    // Twelve threads in columns 4 to 15: their numbers on row 2.
    EXPECT_EQ(f.row(2), "   11223456789\xFA");
    EXPECT_EQ(s.at(1, 3).fg, palette_rgb(15));  // white on navy
    EXPECT_EQ(s.at(1, 3).bg, (Rgb{0, 0, 128}));
    EXPECT_EQ(s.at(1, 5).fg, palette_rgb(0));  // black on natural
    EXPECT_EQ(s.at(1, 5).bg, (Rgb{240, 234, 214}));
    // The weft colours in column 22 (after the frame, the treadles and the
    // frame), the numbers in 23 and 24: picks 1 and 2, 3 and 4, then 5 alone.
    auto numbers = [&](int row) { return f.row(row).substr(22, 2); };
    EXPECT_EQ(numbers(9), "21");
    EXPECT_EQ(numbers(10), "2\xFA");
    EXPECT_EQ(f.row(11).substr(22), "1");
    EXPECT_EQ(s.at(8, 22).bg, (Rgb{240, 234, 214}));  // pick 1 natural
    EXPECT_EQ(s.at(8, 23).bg, (Rgb{0, 0, 128}));      // pick 2 navy
    EXPECT_EQ(s.at(8, 23).fg, palette_rgb(15));
    EXPECT_EQ(s.at(9, 23).bg, (Rgb{10, 10, 10}));  // pick 4, the draft's eleventh colour
    EXPECT_EQ(s.at(10, 23).bg, (Rgb{0, 0, 0}));    // no pick 6
    EXPECT_EQ(s.at(8, 21).ch, 223);                // the weft colours' half blocks
    // A press on a pick's number is a press on that pick's weft colour.
    EXPECT_EQ(f.view.place_at(10, 24, d, {}), (Cursor{Grid::weft_colours, 0, 3, 0, 0}));
    EXPECT_EQ(f.view.place_at(11, 23, d, {}), (Cursor{Grid::weft_colours, 0, 4, 0, 0}));
    EXPECT_EQ(f.view.place_at(11, 24, d, {}), std::nullopt);
  }
  // A draft shown as a white warp and a blue weft (all one colour) bears no
  // numbers: the colours shown are not its own.
  draft::Draft plain = twill();
  plain.warp_colours.assign(8, navy);
  plain.weft_colours.assign(6, navy);
  Screenful f;
  f.draw({plain, {}});
  EXPECT_EQ(f.row(2), "");
  EXPECT_EQ(f.row(9).size(), 18u);  // nothing after the weft colours
}

// On a screen of sixteen colours the yarns keep their distinct display
// colours; in true colour their own.
TEST(View, YarnsInTheirOwnColoursOrDistinctOnSixteen) {
  draft::Draft d = twill();
  d.warp_colours.assign(8, {0, 0, 128});    // navy
  d.weft_colours.assign(6, {128, 128, 0});  // olive
  Screenful direct, sixteen(min_cell_size, ColourDepth::sixteen);
  direct.draw({d, {}});
  sixteen.draw({d, {}});
  EXPECT_EQ(direct.screen().at(8, 3).fg, (Rgb{0, 0, 128}));
  EXPECT_EQ(direct.screen().at(8, 5).fg, (Rgb{128, 128, 0}));
  EXPECT_EQ(uppers(sixteen.screen(), 9, 4, 4), "1166");
}

// The frame stands apart from the grids' light grey paper in any colours:
// mid grey in true colour, and where the sixteen's nearest to mid grey would
// be that same light grey, dark grey.
TEST(View, TheFrameStandsApartFromTheGridsOnSixteen) {
  draft::Draft d = twill();
  Screenful direct, sixteen(min_cell_size, ColourDepth::sixteen);
  direct.draw({d, {}});
  sixteen.draw({d, {}});
  // Row 3 (the frame's top), column 3 (its left side), column 12 (between
  // the threading and the tie-up), row 8 (between threading and drawdown).
  for (auto [row, column] : {std::pair{3, 6}, {5, 3}, {5, 12}, {8, 6}, {9, 17}}) {
    EXPECT_EQ(direct.screen().at(row - 1, column - 1).bg, grey) << row << "," << column;
    EXPECT_EQ(sixteen.screen().at(row - 1, column - 1).bg, (Rgb{85, 85, 85}))
        << row << "," << column;
  }
  EXPECT_EQ(sixteen.screen().at(4, 4).bg, (Rgb{170, 170, 170}));  // the threading's paper
  // The marks in it stay white.
  EXPECT_EQ(sixteen.screen().at(2, 3).ch, 31);
  EXPECT_EQ(sixteen.screen().at(2, 3).fg, (Rgb{255, 255, 255}));
}

// A crossing of a float past the limit shows on any yarn: bright red, or
// yellow where the yarn is red or magenta, or near enough to the red for
// the mark to vanish in it.
TEST(View, ALongFloatsMarkShowsOnAnyYarn) {
  const Rgb red{255, 85, 85}, yellow{255, 255, 85};
  struct Case {
    const char* yarn;
    Rgb rgb, mark;
  };
  for (const Case& c : std::initializer_list<Case>{{"navy", {0, 0, 128}, red},
                                                   {"black", {0, 0, 0}, red},
                                                   {"natural", {240, 234, 214}, red},
                                                   {"gold", {255, 215, 0}, red},
                                                   {"pink", {255, 192, 203}, red},
                                                   {"red", {255, 0, 0}, yellow},
                                                   {"magenta", {255, 0, 255}, yellow},
                                                   {"rust", {183, 65, 14}, yellow},
                                                   {"salmon", {250, 128, 114}, yellow},
                                                   {"coral", {255, 127, 80}, yellow},
                                                   {"light coral", {240, 128, 128}, yellow},
                                                   {"the mark's own red", {255, 85, 85}, yellow}})
    EXPECT_EQ(float_mark(c.rgb), c.mark) << c.yarn;
}

TEST(View, StructureViewAndTheClothView) {
  draft::Draft d = twill();
  Screenful f;
  f.draw({d, {}, ViewKind::structure});
  EXPECT_EQ(uppers(f.screen(), 9, 4, 8), "00FF00FF");
  EXPECT_EQ(lowers(f.screen(), 9, 4, 8), "F00FF00F");
  // The cloth alone from the top-left, the cursor's place kept; no grids.
  Screenful cloth(CellSize{100, 30});
  cloth.draw({d, {}, ViewKind::cloth});
  EXPECT_EQ(cloth.screen().at(0, 0).ch, 223);
  EXPECT_EQ(cloth.screen().at(0, 0).fg, (Rgb{200, 0, 0}));
  EXPECT_EQ(cloth.screen().at(2, 4).fg, (Rgb{150, 0, 0}));  // pick 5, thread 5
  EXPECT_EQ(cloth.screen().at(3, 0).ch, ' ');               // past the last pick
  EXPECT_EQ(cloth.row(27), "THREAD 1 OF 8  PICK 1 OF 6  HARNESS 1 OF 4  TREADLE 1 OF 4");
  EXPECT_EQ(cloth.view.layout().thread_columns, 100);
}

TEST(View, CursorShownInItsGridAndMarkedInTheFrame) {
  draft::Draft d = twill();
  Screenful f(min_cell_size, ColourDepth::sixteen);
  Cursor at{Grid::threading, 2, 0, 2, 0};  // thread 3 on harness 3
  f.draw({d, at});
  const CellScreen& s = f.screen();
  EXPECT_EQ(s.at(4, 5).ch, 219);
  EXPECT_EQ(s.at(4, 5).fg, palette_rgb(12));  // bright red on grey: filled, under the cursor
  EXPECT_EQ(s.at(5, 3).fg, palette_rgb(8));   // an empty cell elsewhere: grey dot on grey
  EXPECT_EQ(s.at(2, 5).ch, 31);               // the arrow over thread 3
  EXPECT_EQ(s.at(4, 11).ch, 17);              // harness 3 pointed at
  EXPECT_EQ(s.at(8, 11).ch, 223);             // pick 1: the upper half beside the treadling
  EXPECT_FALSE(s.cursor_shown);
  EXPECT_EQ(s.row() + 1, 5);
  EXPECT_EQ(s.column() + 1, 6);
  // In the treadling, an empty half under the cursor is yellow.
  at = {Grid::treadling, 2, 3, 2, 1};  // pick 4, treadle 2
  f.draw({d, at});
  EXPECT_EQ(lowers(s, 10, 13, 4), "7E70");
  EXPECT_EQ(s.at(9, 11).ch, 220);  // pick 4: the lower half of row 10
}

// In the warp colours the arrow over the cursor's thread points up at its
// colour, as the weft colours' arrow points at the pick's; back in the
// threading it points down again, drawn in turn as afresh.
TEST(View, TheArrowOverTheThreadPointsAtTheGridOfTheCursor) {
  draft::Draft d = twill();
  Screenful f;
  f.draw({d, {Grid::threading, 2, 0, 0, 0}});
  EXPECT_EQ(f.screen().at(2, 5).ch, 31);  // row 3, over thread 3: down into the threading
  f.draw({d, {Grid::warp_colours, 2, 0, 0, 0}});
  EXPECT_EQ(f.screen().at(2, 5).ch, 30);   // up at thread 3's colour
  EXPECT_EQ(f.screen().at(2, 12).ch, 31);  // the treadle's arrow stays
  Screenful fresh;
  fresh.draw({d, {Grid::warp_colours, 2, 0, 0, 0}});
  EXPECT_EQ(f.screen().at(2, 5).ch, fresh.screen().at(2, 5).ch);
  f.draw({d, {Grid::threading, 3, 0, 0, 0}});
  EXPECT_EQ(f.screen().at(2, 5).ch, ' ');
  EXPECT_EQ(f.screen().at(2, 6).ch, 31);
}

TEST(View, FloatsPastTheLimitInBrightRed) {
  draft::Draft d = twill();
  Screenful f;
  f.draw({d, {}, ViewKind::colour, {3, 8, 2, 9}, 8});
  EXPECT_EQ(f.row(23), "LONGEST FLOAT: FACE WARP 3, WEFT 8; BACK WARP 2, WEFT 9 (LIMIT 8)");
  EXPECT_EQ(f.screen().at(22, 0).fg, palette_rgb(12));  // a float on the back counts too
  f.draw({d, {}, ViewKind::colour, {3, 8, 8, 1}, 8});
  EXPECT_EQ(f.screen().at(22, 0).fg, palette_rgb(7));
}

// A cursor move writes only the cells it changes: the old and new cursor
// cells and the arrow over the thread.
TEST(View, AMoveWritesOnlyWhatChanged) {
  draft::Draft d = twill();
  Screenful f;
  f.draw({d, {}});
  CellScreen before = f.screen();
  f.draw({d, {Grid::threading, 1, 0, 0, 0}});
  std::vector<std::pair<int, int>> changed;
  for (int r = 0; r < 21; ++r)
    for (int c = 0; c < 80; ++c)
      if (!(before.at(r, c) == f.screen().at(r, c))) changed.push_back({r + 1, c + 1});
  EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{3, 4}, {3, 5}, {7, 4}, {7, 5}}));
}

// A new window size: the same draft laid out anew, every cell drawn.
TEST(View, ANewWindowSizeIsDrawnWhole) {
  draft::Draft d = twill();
  Screenful f;
  f.draw({d, {}});
  f.front.window = {120, 40};
  f.con.use_text_screen();
  f.con.use_cell_screen();
  f.draw({d, {}});
  EXPECT_EQ(f.screen().columns(), 120);
  EXPECT_EQ(f.row(37), "THREAD 1 OF 8  PICK 1 OF 6  HARNESS 1 OF 4  TREADLE 1 OF 4");
  EXPECT_EQ(f.view.layout().thread_columns, 8);  // the draft's, in any window
}

TEST(View, LargeGridsScrollWithTheCursor) {
  draft::Draft d;
  d.harnesses = 20;
  d.treadles = 30;
  for (int t = 0; t < 500; ++t) d.threading.push_back(bit(t % 20 + 1));
  d.tieup.assign(30, 1);
  for (int p = 0; p < 300; ++p) d.picks.push_back(bit(p % 30 + 1));
  Screenful f;
  const Layout& l = f.view.layout();
  f.draw({d, {Grid::threading, 395, 0, 15, 0}});
  EXPECT_EQ(l.harness_rows, 8);
  EXPECT_EQ(l.treadle_columns, 22);
  EXPECT_EQ(l.thread_columns, 44);
  EXPECT_EQ(f.view.offsets().thread, 395 - 43);
  EXPECT_EQ(f.view.offsets().harness, 8);
  // Thread 396 is on harness 16 and sits in the last column, on the top row.
  EXPECT_EQ(squares(f.screen(), 4, 47, 1), "X");
  EXPECT_EQ(f.screen().column() + 1, 47);
  f.draw({d, {Grid::treadling, 0, 250, 0, 29}});
  EXPECT_EQ(f.view.offsets().pick % 2, 0);
  EXPECT_LE(f.view.offsets().pick, 250);
  EXPECT_GT(f.view.offsets().pick + l.picks_shown(), 250);
  EXPECT_EQ(f.view.offsets().column, 8);
  // The wheel moves the picks shown and leaves the cursor where it is.
  int first = f.view.offsets().pick;
  f.view.scroll_picks(-6, d);
  f.draw({d, {Grid::treadling, 0, 250, 0, 29}}, false);
  EXPECT_EQ(f.view.offsets().pick, first - 6);
  f.view.scroll_picks(1000, d);
  EXPECT_EQ(f.view.offsets().pick + l.picks_shown(), 300);
}

TEST(View, PressesFindTheirCell) {
  draft::Draft d = twill();
  Screenful f;
  Cursor start{Grid::threading, 0, 0, 0, 0};
  f.draw({d, start});
  struct Case {
    int row, column;
    std::optional<Cursor> place;
  };
  const Case cases[] = {
      {7, 6, Cursor{Grid::threading, 2, 0, 0, 0}},
      {4, 11, Cursor{Grid::threading, 7, 0, 3, 0}},
      {5, 14, Cursor{Grid::tieup, 0, 0, 2, 1}},
      {2, 7, Cursor{Grid::warp_colours, 3, 0, 0, 0}},
      {10, 16, Cursor{Grid::treadling, 0, 2, 0, 3}},  // the upper pick of the row
      {11, 18, Cursor{Grid::weft_colours, 0, 4, 0, 0}},
      {9, 8, std::nullopt},    // the drawdown
      {4, 12, std::nullopt},   // the frame past the last thread
      {12, 14, std::nullopt},  // the frame under the last pick
      {5, 40, std::nullopt},   // right of the grids
      {3, 5, std::nullopt},    // the frame
      {23, 1, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(f.view.place_at(c.row, c.column, d, start), c.place) << c.row << "," << c.column;
  // On the row holding the cursor's pick, the press takes that pick.
  EXPECT_EQ(f.view.place_at(9, 13, d, {Grid::treadling, 0, 1, 0, 2}),
            (Cursor{Grid::treadling, 0, 1, 0, 0}));
}

// Keys drawn one after another, each writing only what its change touched,
// leave the screen exactly as a draw of the whole scene afresh makes it, cell
// by cell with colours: cursor moves in every grid (the marks follow), the
// grids scrolling, presses anywhere, toggles in the threading, tie-up,
// treadling and liftplan, colours stepped and typed, undo and redo, the
// float limit changed, in true colour and in sixteen. Sparse ties make many
// floats past the limit: some reach past the window's edges, and in the
// smaller draft, shown whole, round the repeat from one edge to the other.
TEST(View, KeysDrawnInTurnLeaveTheScreenAsDrawnAfresh) {
  struct Case {
    int threads, picks;
    bool liftplan;
    ColourDepth depth;
  };
  const Case cases[] = {{300, 200, false, ColourDepth::direct},
                        {300, 200, true, ColourDepth::direct},
                        {90, 50, false, ColourDepth::direct},
                        {90, 50, true, ColourDepth::sixteen}};
  std::mt19937 random(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads" + (c.liftplan ? ", liftplan" : ""));
    draft::Draft d;
    d.harnesses = 30;  // more than the window shows
    d.treadles = 12;
    auto sparse = [&] { return draft::Mask{random() & random() & 0x3FFFFFFF}; };
    for (int t = 0; t < 12; ++t) d.tieup.push_back(sparse());
    for (int t = 0; t < c.threads; ++t) d.threading.push_back(draft::Mask{1} << random() % 30);
    for (int p = 0; p < c.picks; ++p) d.picks.push_back(draft::Mask{1} << random() % 12);
    for (int t = 0; t < c.threads; ++t) d.warp_colours.push_back({200, 0, 0});
    for (int p = 0; p < c.picks; ++p)
      d.weft_colours.push_back(p % 3 ? draft::Rgb{0, 0, 128} : draft::Rgb{240, 234, 214});
    if (c.liftplan) {
      for (int p = 0; p < c.picks; ++p) d.picks[p] = sparse();
      d.treadles = 0;
      d.tieup.clear();
    }
    Model model(d, display_rgb());
    model.set_float_limit(4);
    Screenful kept(CellSize{160, 50}, c.depth);
    auto place = [&] {
      Grid grids[] = {Grid::threading, Grid::tieup, Grid::treadling, Grid::warp_colours,
                      Grid::weft_colours};
      int edge = random() % 3;  // often at the draft's first or last thread
      int thread = edge == 0 ? 0 : edge == 1 ? c.threads - 1 : static_cast<int>(random() % 300);
      return Place{{grids[random() % 5], thread, static_cast<int>(random() % 200),
                    static_cast<int>(random() % 30), static_cast<int>(random() % 12)}};
    };
    std::vector<Operation> keys = {Move{Motion::right},
                                   Move{Motion::left},
                                   Move{Motion::up},
                                   Move{Motion::down},
                                   Move{Motion::next_grid},
                                   Move{Motion::previous_grid},
                                   Move{Motion::page_down, 40},
                                   Move{Motion::end},
                                   StepColour{},
                                   SetColour{{12, 200, 30}},
                                   Undo{},
                                   Redo{}};
    auto scene = [&] {
      return Scene{model.draft(),       model.cursor(),   ViewKind::colour,      model.floats(),
                   model.float_limit(), model.modified(), &model.float_counter()};
    };
    kept.draw(scene());
    for (int step = 0; step < 400; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      int k = random() % 32;
      if (k < 12)
        model.apply(Toggle{});
      else if (k < 16)
        model.apply(place());
      else if (k == 16)
        model.set_float_limit(2 + random() % 6);
      else
        model.apply(keys[(k - 17) % keys.size()]);
      View afresh_view = kept.view;  // the same scroll, nothing kept of the cells
      Damage damage = model.take_damage();
      kept.view.note(damage);
      kept.draw(scene());
      Screenful afresh(CellSize{160, 50}, c.depth);
      afresh.view = afresh_view;
      afresh.view.note(Damage{.all = true});
      afresh.draw(scene());
      ASSERT_EQ(kept.view.offsets(), afresh.view.offsets());
      auto a = kept.screen().all_cells(), b = afresh.screen().all_cells();
      ASSERT_EQ(a.size(), b.size());
      for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << "row " << i / 160 + 1 << ", column " << i % 160 + 1;
      ASSERT_EQ(kept.screen().row(), afresh.screen().row());
      ASSERT_EQ(kept.screen().column(), afresh.screen().column());
    }
  }
}

}  // namespace
}  // namespace volan::editor
