// The editor's screen, read off the console's screen memory cell by cell.
#include "editor/view.h"

#include <gtest/gtest.h>

#include "console/testing/scripted.h"
#include "editor/screen_test.h"
#include "suite/suite.h"

namespace volan::editor {
namespace {

struct Screenful {
  ScriptedFrontEnd front{{}};
  Console con{front, suite::console_policy(), Screen{}, 0};
  View view;
  const Screen& screen() const { return con.screen(); }
  void draw(const Scene& s, bool follow = true) { view.draw(con, s, follow); }
};

TEST(View, TwillAsWeaversDrawIt) {
  draft::Draft d = twill();
  Screenful f;
  f.draw({d, {}});
  const Screen& s = f.screen();
  // Threading at the left, harness 4 on row 2 down to harness 1 on row 5;
  // the tie-up at its right in columns 75 to 78.
  std::vector<std::string> threading, tieup;
  for (int row = 2; row <= 5; ++row) {
    threading.push_back(squares(s, row, 1, 9));
    tieup.push_back(squares(s, row, 75, 4));
  }
  EXPECT_EQ(threading,
            (std::vector<std::string>{"...X...X?", "..X...X.?", ".X...X..?", "X...X...?"}));
  EXPECT_EQ(tieup, (std::vector<std::string>{"..XX", ".XX.", "XX..", "X..X"}));
  // The drawdown from row 6, picks 1 and 2 in the upper and lower halves of
  // one row: the first four threads red (4), the other four, a red close to
  // it, brown (6), so that the stripe shows; the weft black.
  EXPECT_EQ(halves(s, 6, 1, 9, false), "44006600-");
  EXPECT_EQ(halves(s, 6, 1, 9, true), "04400660-");
  EXPECT_EQ(halves(s, 7, 1, 8, false), "00440066");
  EXPECT_EQ(halves(s, 7, 1, 8, true), "40046006");
  EXPECT_EQ(halves(s, 8, 1, 8, false), "44006600");
  EXPECT_EQ(halves(s, 8, 1, 8, true), "04400660");
  EXPECT_EQ(halves(s, 9, 1, 8, false), "--------");  // past the last pick
  // The treadling: black where pressed on light grey; pick 1's treadle first.
  EXPECT_EQ(halves(s, 6, 75, 4, false), "0777");
  EXPECT_EQ(halves(s, 6, 75, 4, true), "7077");
  EXPECT_EQ(halves(s, 8, 75, 4, false), "0777");
  // The weft colours in column 80, the warp colours on row 1.
  EXPECT_EQ(halves(s, 6, 80, 1, false) + halves(s, 6, 80, 1, true), "00");
  EXPECT_EQ(s.attr_at(0, 1) >> 4, 4);
  EXPECT_EQ(s.attr_at(0, 4) >> 4, 6);
  EXPECT_EQ(s.row_text(21), "THREAD 1 OF 8  PICK 1 OF 6  HARNESS 1 OF 4  TREADLE 1 OF 4");
  EXPECT_EQ(s.row_text(22), "LONGEST FLOAT: FACE WARP 0, WEFT 0; BACK WARP 0, WEFT 0 (LIMIT 7)");
}

TEST(View, StructureViewWarpDarkOnLight) {
  draft::Draft d = twill();
  Screenful f;
  f.draw({d, {}, ViewKind::structure});
  EXPECT_EQ(halves(f.screen(), 6, 1, 8, false), "00FF00FF");
  EXPECT_EQ(halves(f.screen(), 6, 1, 8, true), "F00FF00F");
}

TEST(View, CursorShownInItsGridAndMarkedBesideTheOthers) {
  draft::Draft d = twill();
  Screenful f;
  Cursor at{Grid::threading, 2, 0, 2, 0};  // thread 3 on harness 3
  f.draw({d, at});
  const Screen& s = f.screen();
  EXPECT_EQ(s.char_at(2, 2), 219);
  EXPECT_EQ(s.attr_at(2, 2), 0x7C);  // bright red on grey: filled, under the cursor
  EXPECT_EQ(s.attr_at(3, 0), 0x78);  // an empty cell elsewhere: grey dot on grey
  EXPECT_EQ(s.char_at(0, 2), 31);    // the arrow over thread 3
  EXPECT_EQ(s.char_at(0, 74), 31);   // and over treadle 1
  EXPECT_EQ(s.char_at(2, 73), 17);   // harness 3 pointed at from both sides of the tie-up
  EXPECT_EQ(s.char_at(2, 78), 17);
  EXPECT_EQ(s.char_at(5, 73), 223);  // pick 1: the upper half of row 6 beside the treadling
  EXPECT_FALSE(s.cursor_shown);
  EXPECT_EQ(s.row + 1, 3);
  EXPECT_EQ(s.column + 1, 3);

  // In the treadling, an empty half under the cursor is yellow.
  at = {Grid::treadling, 2, 3, 2, 1};  // pick 4, treadle 2
  f.draw({d, at});
  EXPECT_EQ(halves(s, 7, 75, 4, true), "7E70");
  EXPECT_EQ(s.char_at(6, 73), 220);  // pick 4: the lower half of row 7
  EXPECT_EQ(s.char_at(5, 73), ' ');
  EXPECT_EQ(s.attr_at(2, 2), 0x70);  // the threading no longer shows the cursor
  EXPECT_EQ(s.row_text(21), "THREAD 3 OF 8  PICK 4 OF 6  HARNESS 3 OF 4  TREADLE 2 OF 4");
}

TEST(View, FloatsPastTheLimitInBrightRed) {
  draft::Draft d = twill();
  Screenful f;
  f.draw({d, {}, ViewKind::colour, {3, 8, 2, 9}, 8});
  EXPECT_EQ(f.screen().row_text(22),
            "LONGEST FLOAT: FACE WARP 3, WEFT 8; BACK WARP 2, WEFT 9 (LIMIT 8)");
  EXPECT_EQ(f.screen().attr_at(22, 0), 0x0C);  // a float on the back counts too
  f.draw({d, {}, ViewKind::colour, {3, 8, 8, 1}, 8});
  EXPECT_EQ(f.screen().attr_at(22, 0), 0x07);
}

// A cursor move writes only the cells it changes: the old and new cursor
// cells, the marks that follow it and the status row.
TEST(View, AMoveWritesOnlyWhatChanged) {
  draft::Draft d = twill();
  Screenful f;
  f.draw({d, {}});
  Screen before = f.screen();
  f.draw({d, {Grid::threading, 1, 0, 0, 0}});
  std::vector<std::pair<int, int>> changed;
  for (int r = 0; r < 21; ++r)
    for (int c = 0; c < 80; ++c)
      if (before.char_at(r, c) != f.screen().char_at(r, c) ||
          before.attr_at(r, c) != f.screen().attr_at(r, c))
        changed.push_back({r + 1, c + 1});
  EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {5, 1}, {5, 2}}));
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
  EXPECT_EQ(l.harness_rows, 12);
  EXPECT_EQ(l.treadle_columns, 16);
  EXPECT_EQ(l.thread_columns, 61);
  EXPECT_EQ(f.view.offsets().thread, 395 - 60);
  EXPECT_EQ(f.view.offsets().harness, 4);
  // Thread 396 is on harness 16 and sits in the last column, on the top row.
  EXPECT_EQ(squares(f.screen(), 2, 61, 1), "X");
  EXPECT_EQ(f.screen().column + 1, 61);
  f.draw({d, {Grid::treadling, 0, 250, 0, 29}});
  EXPECT_EQ(f.view.offsets().pick % 2, 0);
  EXPECT_LE(f.view.offsets().pick, 250);
  EXPECT_GT(f.view.offsets().pick + l.picks_shown(), 250);
  EXPECT_EQ(f.view.offsets().column, 14);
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
      {5, 3, Cursor{Grid::threading, 2, 0, 0, 0}},
      {2, 8, Cursor{Grid::threading, 7, 0, 3, 0}},
      {3, 76, Cursor{Grid::tieup, 0, 0, 2, 1}},
      {1, 4, Cursor{Grid::warp_colours, 3, 0, 0, 0}},
      {7, 78, Cursor{Grid::treadling, 0, 2, 0, 3}},  // the upper pick of the row
      {8, 80, Cursor{Grid::weft_colours, 0, 4, 0, 0}},
      {6, 20, std::nullopt},  // the drawdown
      {2, 9, std::nullopt},   // past the last thread
      {9, 76, std::nullopt},  // past the last pick
      {23, 1, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(f.view.place_at(c.row, c.column, d, start), c.place) << c.row << "," << c.column;
  // On the row holding the cursor's pick, the press takes that pick.
  EXPECT_EQ(f.view.place_at(6, 75, d, {Grid::treadling, 0, 1, 0, 2}),
            (Cursor{Grid::treadling, 0, 1, 0, 0}));
}

}  // namespace
}  // namespace volan::editor
