// The editor driven by keys and the mouse as a weaver drives it, each key's
// effect read off the screen.
#include "editor/editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "console/testing/scripted.h"
#include "console/testing/temp_folder.h"
#include "draft/wif.h"
#include "editor/files.h"
#include "editor/kept.h"
#include "editor/model.h"
#include "editor/printout.h"
#include "editor/screen_test.h"

namespace volan::editor {
namespace {

struct Editing {
  ScriptRun run;
  Edited edited;
  // The screen waiting for step n (from 0), after the steps before it.
  const CellScreen& at(size_t n) const { return run.cell_frames.at(n); }
  std::string row(size_t n, int r) const { return at(n).row_text(r - 1); }
};

// On a screen of sixteen colours unless the test says otherwise, so that
// cells read as display colours.
ScriptOptions sixteen() {
  ScriptOptions o;
  o.colour_depth = ColourDepth::sixteen;
  return o;
}

Editing edit_with(Script steps, draft::Draft d = twill(),
                  EditOptions options = {"TEST", "TWILL.WIF", {}},
                  ScriptOptions script = sixteen()) {
  Editing e;
  e.run =
      run_keys([&](Console& con) { e.edited = edit(con, d, options); }, std::move(steps), script);
  return e;
}

// The harness each thread shown is drawn on, read off the threading rows
// 4 to `rows` + 3 from column 4: "1234..." ("." unthreaded).
std::string drawn_in(const CellScreen& s, int rows, int threads) {
  std::string out;
  for (int t = 1; t <= threads; ++t) {
    char h = '.';
    for (int r = 0; r < rows; ++r)
      if (squares(s, rows + 3 - r, t + 3, 1) == "X") h = static_cast<char>('1' + r);
    out += h;
  }
  return out;
}

// The colours of thread `thread` down the picks on rows 9 to 11 (the
// drawdown under four harnesses): pick 1 first.
std::string down_thread(const CellScreen& s, int thread) {
  std::string out;
  for (int row = 9; row <= 11; ++row)
    out += uppers(s, row, thread + 3, 1) + lowers(s, row, thread + 3, 1);
  return out;
}

TEST(Editor, SpaceUndoAndRedo) {
  Editing e = edit_with({key(' '), key('u'), key('R'), key('U'), key('Q')});
  // Thread 1 is on harness 1, raised at picks 1, 4 and 5.
  EXPECT_EQ(drawn_in(e.at(0), 4, 8), "12341234");
  EXPECT_EQ(down_thread(e.at(0), 1), "400440");
  // Space: off harness 1, unthreaded; the weft covers it.
  EXPECT_EQ(drawn_in(e.at(1), 4, 8), ".2341234");
  EXPECT_EQ(down_thread(e.at(1), 1), "000000");
  EXPECT_EQ(e.row(1, 24).substr(50, 9), "NOT SAVED");
  EXPECT_EQ(down_thread(e.at(2), 1), "400440");
  EXPECT_EQ(down_thread(e.at(3), 1), "000000");
  // Undone back to the draft as opened: nothing to save, Q asks nothing.
  EXPECT_EQ(e.row(4, 24).find("NOT SAVED"), std::string::npos);
  EXPECT_EQ(e.run.exit.kind, ProgramExit::ended);
  EXPECT_EQ(e.edited.draft, twill());
  EXPECT_TRUE(e.edited.saved);
}

// A toggle writes the cell and the column of cloth it changes, and the rows
// that say so; nothing else of the screen.
TEST(Editor, AToggleWritesOnlyWhatItChanges) {
  Editing e = edit_with({key(Key::right), key(' ')});
  const CellScreen &before = e.at(1), &after = e.at(2);
  std::set<int> columns, rows;
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c)
      if (!(before.at(r, c) == after.at(r, c)))
        (r < 21 ? columns : rows).insert(r < 21 ? c + 1 : r + 1);
  EXPECT_EQ(columns, (std::set<int>{5}));    // thread 2's threading and its cloth
  EXPECT_EQ(rows, (std::set<int>{23, 24}));  // the floats, and NOT SAVED
  EXPECT_EQ(after.row_text(22),
            "LONGEST FLOAT: FACE WARP 4, WEFT 3; BACK WARP 4, WEFT 3 (LIMIT 7)");
}

TEST(Editor, TabGoesFromGridToGrid) {
  Editing e = edit_with({key(Key::tab), key(Key::tab), key(Key::tab), key(Key::tab), key(Key::tab),
                         key(Key::back_tab), key('Q')});
  std::vector<std::string> grids;
  for (size_t n = 0; n <= 6; ++n) grids.push_back(e.row(n, 24).substr(0, 12));
  EXPECT_EQ(grids, (std::vector<std::string>{"THREADING   ", "TIE-UP      ", "TREADLING   ",
                                             "WARP COLOURS", "WEFT COLOURS", "THREADING   ",
                                             "WEFT COLOURS"}));
  // A liftplan has no tie-up: Tab goes by it, either way, and a draft
  // turned into its liftplan in the tie-up has the cursor in the liftplan.
  Editing lift = edit_with({key('L'), key(Key::tab), key(Key::back_tab), key(Key::back_tab),
                            key(Key::tab), key('L'), key('L'), key('Q'), "N"});
  std::vector<std::string> lifts;
  for (size_t n = 1; n <= 5; ++n) lifts.push_back(lift.row(n, 24).substr(0, 12));
  EXPECT_EQ(lifts, (std::vector<std::string>{"THREADING   ", "LIFTPLAN    ", "THREADING   ",
                                             "WEFT COLOURS", "THREADING   "}));
  EXPECT_EQ(lift.row(7, 24).substr(0, 12), "THREADING   ");
  Editing from_tieup = edit_with({key(Key::tab), key('L'), key('Q'), "N"});
  EXPECT_EQ(from_tieup.row(2, 24).substr(0, 12), "LIFTPLAN    ");
  // In the tie-up, Space ties treadle 1 to harness 1 no more.
  Editing tie = edit_with({key(Key::tab), key(' '), key('Q'), "N"});
  EXPECT_EQ(squares(tie.at(2), 7, 13, 4), "...X");
  EXPECT_EQ(tie.edited.draft.tieup[0], bit(2));
}

TEST(Editor, InsertAndDeleteThreadsAndPicks) {
  Editing e = edit_with({key('I'), key(Key::del), key('x'), key(Key::tab), key(Key::tab),
                         key(Key::insert), key('Q'), "N"});
  EXPECT_EQ(e.row(1, 22).substr(0, 13), "THREAD 1 OF 9");
  EXPECT_EQ(drawn_in(e.at(1), 4, 9), "112341234");
  EXPECT_EQ(e.row(3, 22).substr(0, 13), "THREAD 1 OF 7");
  EXPECT_EQ(drawn_in(e.at(3), 4, 7), "2341234");
  EXPECT_EQ(e.row(6, 22).substr(0, 26), "THREAD 1 OF 7  PICK 1 OF 7");
  // In the tie-up there is nothing to insert: the model says so.
  Editing tie = edit_with({key(Key::tab), key('I'), key('Q')});
  EXPECT_EQ(tie.row(2, 25), "THREADS AND PICKS ARE INSERTED IN THEIR GRIDS");
}

TEST(Editor, MarkedRangesRepeatedMirroredReversed) {
  const Script to_thread_4 = {key('M'), key(Key::right), key(Key::right), key(Key::right)};
  struct Case {
    const char* what;
    Script then;
    std::string threading;
  } cases[] = {
      {"repeated 3 times in all", {key('D'), "3"}, "1234123412341234"},
      {"mirrored", {key('Y')}, "12343211234"},
      {"reversed", {key('b')}, "43211234"},
  };
  for (const Case& c : cases) {
    Script steps = to_thread_4;
    steps.insert(steps.end(), c.then.begin(), c.then.end());
    steps.push_back(key('Q'));
    steps.push_back("N");
    Editing e = edit_with(steps);
    const CellScreen& s = e.at(steps.size() - 2);
    EXPECT_EQ(drawn_in(s, 4, static_cast<int>(c.threading.size())), c.threading) << c.what;
    EXPECT_EQ(e.edited.draft.threads(), static_cast<int>(c.threading.size())) << c.what;
  }
  // The mark shows in the legend; without one nothing is asked.
  Editing marked = edit_with({key('M'), key('Q')});
  EXPECT_EQ(marked.row(1, 24).substr(30, 14), "MARK: THREAD 1");
  Editing unmarked = edit_with({key('D'), key('Q')});
  EXPECT_EQ(unmarked.row(1, 25), "MARK ONE END OF THE RANGE WITH M");
  EXPECT_EQ(unmarked.run.lines_read, 0u);
}

TEST(Editor, RepeatAsksHowManyTimesUntilANumberInRange) {
  Editing e = edit_with({key('M'), key(Key::right), key('D'), "1", "many", "", key('Q')});
  EXPECT_EQ(e.row(3, 24), "HOW MANY TIMES IN ALL (2 TO 10000)?");
  EXPECT_EQ(e.row(4, 25), "PLEASE TYPE A WHOLE NUMBER FROM 2 TO 10000");
  EXPECT_EQ(e.row(5, 25), "PLEASE TYPE A WHOLE NUMBER FROM 2 TO 10000");
  // An empty answer leaves the draft as it was.
  EXPECT_EQ(e.row(6, 22).substr(0, 13), "THREAD 2 OF 8");
  EXPECT_EQ(e.edited.draft, twill());
}

TEST(Editor, TreadledAsDrawnInAndTurned) {
  Editing e = edit_with({key('T'), key('W'), key('Q'), "N"});
  // As drawn in: eight picks, pick k on thread k's treadle.
  EXPECT_EQ(e.row(1, 22).substr(0, 26), "THREAD 1 OF 8  PICK 1 OF 8");
  std::string treadling;
  for (int row = 9; row <= 12; ++row)
    treadling += uppers(e.at(1), row, 13, 4) + lowers(e.at(1), row, 13, 4);
  EXPECT_EQ(treadling, "07777077770777700777707777077770");
  // Turned: the eight picks' treadles are the threading now.
  EXPECT_EQ(drawn_in(e.at(2), 4, 8), "12341234");
  EXPECT_EQ(e.edited.draft.threads(), 8);
  EXPECT_EQ(e.edited.draft.pick_count(), 8);
}

TEST(Editor, CountsAndTheLiftplanBothWays) {
  Editing e = edit_with({key('C'), "70", "6.0", "5", key('L'), key('l'), key('Q'), "N"});
  EXPECT_EQ(e.row(1, 24), "NUMBER OF HARNESSES (1 TO 64, RETURN: 4)?");
  EXPECT_EQ(e.row(2, 25), "PLEASE TYPE A WHOLE NUMBER FROM 1 TO 64");
  EXPECT_EQ(e.row(3, 24), "NUMBER OF TREADLES (1 TO 64, RETURN: 4)?");
  EXPECT_EQ(e.row(4, 22), "THREAD 1 OF 8  PICK 1 OF 6  HARNESS 1 OF 6  TREADLE 1 OF 5");
  // Six harness rows now: the drawdown begins on row 11.
  EXPECT_EQ(uppers(e.at(4), 11, 4, 4), "4400");
  // The liftplan: a column per harness, pick 1 lifting 1 and 2.
  EXPECT_EQ(e.row(5, 22), "THREAD 1 OF 8  PICK 1 OF 6  HARNESS 1 OF 6  LIFTPLAN");
  EXPECT_EQ(uppers(e.at(5), 11, 13, 6), "007777");
  EXPECT_EQ(e.row(5, 24).substr(0, 9), "THREADING");
  // And back: the four lifts its picks make, four treadles.
  EXPECT_EQ(e.row(6, 22), "THREAD 1 OF 8  PICK 1 OF 6  HARNESS 1 OF 6  TREADLE 1 OF 4");
  EXPECT_EQ(uppers(e.at(6), 11, 4, 8), uppers(e.at(4), 11, 4, 8));
}

TEST(Editor, StructureViewAndTheFloatLimit) {
  Editing e = edit_with({key('V'), key('F'), "1", key('v'), key('Q')});
  EXPECT_EQ(uppers(e.at(1), 9, 4, 8), "00FF00FF");
  EXPECT_EQ(e.row(1, 24).substr(14, 14), "STRUCTURE VIEW");
  EXPECT_EQ(e.row(2, 24), "LONGEST FLOAT ALLOWED (1 TO 10000, RETURN: 7)?");
  // Thread 2 is raised at picks 5, 6, 1 and 2: round the repeat, four.
  EXPECT_EQ(e.row(3, 23), "LONGEST FLOAT: FACE WARP 4, WEFT 2; BACK WARP 4, WEFT 2 (LIMIT 1)");
  EXPECT_EQ(digit(e.at(3).at(22, 0).fg), 'C');
  // Every crossing of a 2/2 twill is in a float of two or more: all marked,
  // bright red (C), yellow (E) on the red warp (4).
  EXPECT_EQ(uppers(e.at(3), 9, 4, 8), "CCCCCCCC");
  // The second V: the cloth view, the drawdown alone from the top-left, in
  // the yarns' colours.
  EXPECT_EQ(uppers(e.at(4), 1, 1, 8), "EECCCCCC");
  EXPECT_EQ(e.row(4, 24).substr(14, 10), "CLOTH VIEW");
}

// Floats past the limit marked on the cloth, and G going from one to the
// next, on the overshot of floats_test.cpp (pattern picks 1 and 3 floating
// over threads 1 to 7).
TEST(Editor, LongFloatsMarkedAndVisitedOneByOne) {
  Editing e = edit_with({key('F'), "6", key('g'), key('G'), key('F'), "7", key('G'), key('Q'), "N"},
                        overshot());
  EXPECT_EQ(e.row(0, 23), "LONGEST FLOAT: FACE WARP 3, WEFT 7; BACK WARP 3, WEFT 3 (LIMIT 7)");
  EXPECT_EQ(uppers(e.at(0), 9, 4, 10), "1111111FFF");
  EXPECT_EQ(digit(e.at(0).at(22, 0).fg), '7');
  // Past 6: the pattern weft (blue, 1) marked bright red where it floats;
  // pick 2 below it, and the warp, as they are.
  EXPECT_EQ(digit(e.at(2).at(22, 0).fg), 'C');
  EXPECT_EQ(uppers(e.at(2), 9, 4, 10), "CCCCCCCFFF");
  EXPECT_EQ(lowers(e.at(2), 9, 4, 10), "F1F1F1FF1F");
  EXPECT_EQ(uppers(e.at(2), 10, 4, 10), "CCCCCCCFFF");
  EXPECT_EQ(e.row(3, 25), "FACE WEFT FLOAT OF 7 FROM THREAD 1, PICK 3");
  EXPECT_EQ(e.row(3, 22).substr(0, 27), "THREAD 1 OF 10  PICK 3 OF 4");
  EXPECT_EQ(e.row(4, 25), "FACE WEFT FLOAT OF 7 FROM THREAD 1, PICK 1");
  EXPECT_EQ(e.row(4, 22).substr(0, 27), "THREAD 1 OF 10  PICK 1 OF 4");
  // Within the limit again: no marks, and nothing to go to.
  EXPECT_EQ(uppers(e.at(6), 9, 4, 10), "1111111FFF");
  EXPECT_EQ(e.row(7, 25), "NO FLOAT IS LONGER THAN 7");
}

TEST(Editor, TheKeysScreenIsTheTableOfKeys) {
  Editing e = edit_with(
      {key('h'), mouse_press(1, 1), key(' '), function_key(1), key(' '), key(' '), key('Q')});
  std::vector<std::string> shown;
  for (int r = 1; r <= 24; ++r) shown.push_back(e.row(1, r));
  EXPECT_EQ(shown[0], "THE EDITOR'S KEYS");
  // Two columns from columns 1 and 41, each key's names in ten columns.
  EXPECT_EQ(shown[2].substr(0, 40), "ARROWS    MOVE IN THE GRID              ");
  EXPECT_EQ(shown[3].substr(0, 40), "TAB       THE NEXT GRID                 ");
  EXPECT_EQ(shown[8].substr(0, 40), "E         A COLOUR BY RGB OR NAME       ");
  EXPECT_EQ(shown[9].substr(0, 40), "1 TO 9    THE DRAFT'S COLOUR BY NUMBER  ");
  // Under the two columns, a blank row and what the mouse does.
  auto mouse = std::find(shown.begin(), shown.end(),
                         "A MOUSE PRESS ON A CELL TOGGLES IT; THE WHEEL SCROLLS THE PICKS.");
  ASSERT_NE(mouse, shown.end());
  EXPECT_EQ(*(mouse - 1), "");
  EXPECT_NE(*(mouse - 2), "");
  EXPECT_EQ(shown[23], "PRESS ANY KEY FOR THE COLOURS");
  // Every command of the table is on it.
  std::string all;
  for (const std::string& row : shown) all += row + "\n";
  for (const Binding& b : key_table()) {
    if (*b.names) {
      EXPECT_NE(all.find(b.does), std::string::npos) << b.does;
    }
  }
  // A key (here a press) goes on to the colours: the names E takes, and
  // the draft's colours by number.
  std::vector<std::string> colours;
  for (int r = 1; r <= 24; ++r) colours.push_back(e.row(2, r));
  EXPECT_EQ(colours[0], "COLOURS BY NAME (E IN THE WARP OR WEFT COLOURS)");
  std::string names;
  for (int r = 2; r < 8; ++r) names += colours[r] + " ";
  for (const char* name : {"NAVY,", "OLIVE,", "NATURAL,", "BLACK,", "SKY BLUE,"})
    EXPECT_NE(names.find(name), std::string::npos) << name;
  auto numbered = std::find(colours.begin(), colours.end(),
                            "THE DRAFT'S COLOURS, IN ORDER OF USE (1 TO 9 IN THE WARP OR WEFT "
                            "COLOURS)");
  ASSERT_NE(numbered, colours.end());
  EXPECT_EQ((numbered + 2)->substr(0, 15), "1    200,0,0");
  EXPECT_EQ((numbered + 3)->substr(0, 15), "2    150,0,0");
  EXPECT_EQ((numbered + 4)->substr(0, 15), "3    0,0,0");
  EXPECT_EQ(colours[23], "PRESS ANY KEY TO GO BACK TO THE DRAFT");
  // Another key goes back; the keys do nothing else.
  EXPECT_EQ(drawn_in(e.at(3), 4, 8), "12341234");
  EXPECT_EQ(e.row(4, 1), "THE EDITOR'S KEYS");
  EXPECT_EQ(drawn_in(e.at(6), 4, 8), "12341234");  // the Spaces only went on and back
}

// The window resized while the keys are shown: the same page again at the
// new size, its last line on the new question row; only a key goes on.
TEST(Editor, TheKeysStayThroughAResize) {
  Editing e =
      edit_with({key('H'), resize_to(100, 30), key(' '), resize_to(120, 40), key(' '), key('Q')});
  EXPECT_EQ(e.row(2, 1), "THE EDITOR'S KEYS");
  EXPECT_EQ(e.row(2, 3).substr(0, 40), "ARROWS    MOVE IN THE GRID              ");
  EXPECT_EQ(e.row(2, 29), "PRESS ANY KEY FOR THE COLOURS");
  EXPECT_EQ(e.row(2, 24), "");
  EXPECT_EQ(e.row(4, 1), "COLOURS BY NAME (E IN THE WARP OR WEFT COLOURS)");
  EXPECT_EQ(e.row(4, 39), "PRESS ANY KEY TO GO BACK TO THE DRAFT");
  EXPECT_EQ(e.row(5, 37), "THREAD 1 OF 8  PICK 1 OF 6  HARNESS 1 OF 4  TREADLE 1 OF 4");
  EXPECT_EQ(drawn_in(e.at(5), 4, 8), "12341234");
}

// Page Down and Page Up show the next screenful and the one before, the
// cursor in its place on the screen: they had scrolled only as far as took
// the cursor in, one thread the first time, the cursor at the right edge.
TEST(Editor, PagesShowTheNextScreenful) {
  draft::Draft d = twill();
  d.threading.clear();
  d.warp_colours.clear();
  for (int t = 0; t < 200; ++t) {
    d.threading.push_back(bit(t % 4 + 1));
    d.warp_colours.push_back({200, 0, 0});
  }
  Editing e = edit_with(
      {key(Key::page_down), key(Key::page_down), key(Key::page_up), key(Key::end), key('Q')}, d);
  // 62 threads shown at 80 x 25 beside four treadles.
  EXPECT_EQ(e.row(1, 22).substr(0, 16), "THREAD 63 OF 200");
  EXPECT_EQ(e.row(1, 1).substr(0, 11), "         70");
  EXPECT_EQ(e.at(1).at(2, 3).ch, 31);  // the arrow over the first thread shown
  EXPECT_EQ(e.row(2, 22).substr(0, 17), "THREAD 125 OF 200");
  EXPECT_EQ(e.row(2, 1).substr(0, 9), "      130");
  EXPECT_EQ(e.at(2).at(2, 3).ch, 31);
  EXPECT_EQ(e.row(3, 22).substr(0, 16), "THREAD 63 OF 200");
  EXPECT_EQ(e.row(3, 1).substr(0, 11), "         70");
  EXPECT_EQ(e.at(3).at(2, 3).ch, 31);
  // End: the last thread in the last column, the grids as far on as they go.
  EXPECT_EQ(e.row(4, 22).substr(0, 17), "THREAD 200 OF 200");
  EXPECT_EQ(e.at(4).at(2, 64).ch, 31);
}

TEST(Editor, AKeyWithoutACommandSaysWhereTheKeysAre) {
  Editing e = edit_with({key('Z'), key(Key::enter), function_key(5), key(Key::escape), key('Q')});
  EXPECT_EQ(e.row(1, 25), "H OR F1 SHOWS THE KEYS");
  EXPECT_EQ(e.row(2, 25), "");  // gone at the next key, and Return says nothing
  EXPECT_EQ(e.row(3, 25), "H OR F1 SHOWS THE KEYS");
  EXPECT_EQ(e.row(4, 25), "");
}

TEST(Editor, MousePressesAndTheWheel) {
  // A hundred picks, four black, four blue, four white and so on.
  draft::Draft d = twill();
  const draft::Rgb weft[] = {{0, 0, 0}, {0, 0, 170}, {255, 255, 255}};
  d.picks.clear();
  d.weft_colours.clear();
  for (int p = 0; p < 100; ++p) {
    d.picks.push_back(bit(p % 4 + 1));
    d.weft_colours.push_back(weft[p / 4 % 3]);
  }
  Editing e = edit_with({mouse_press(7, 6), mouse_press(4, 13), mouse_press(13, 8),
                         mouse_press(6, 9, Key::Mouse::right), wheel_down(12, 30),
                         wheel_down(12, 30), wheel_up(12, 30), key(Key::left), key('Q'), "N"},
                        d);
  // Thread 3 onto harness 1 and the cursor there.
  EXPECT_EQ(drawn_in(e.at(1), 4, 8), "12141234");
  EXPECT_EQ(e.row(1, 22).substr(0, 14), "THREAD 3 OF 8 ");
  // Treadle 1 tied to harness 4 too.
  EXPECT_EQ(squares(e.at(2), 4, 13, 4), "X.XX");
  // A press on the cloth does nothing; the right button only moves.
  EXPECT_EQ(drawn_in(e.at(3), 4, 8), "12141234");
  EXPECT_EQ(drawn_in(e.at(4), 4, 8), "12141234");
  EXPECT_EQ(e.row(4, 22), "THREAD 6 OF 8  PICK 1 OF 100  HARNESS 2 OF 4  TREADLE 1 OF 4");
  // The wheel: four picks a turn (the weft colours' column shows which),
  // the cursor left where it was.
  auto top_weft = [&](size_t n) { return uppers(e.at(n), 9, 18, 1); };
  EXPECT_EQ(top_weft(4), "0");  // pick 1
  EXPECT_EQ(top_weft(5), "1");  // pick 5
  EXPECT_EQ(top_weft(6), "F");  // pick 9
  EXPECT_EQ(top_weft(7), "1");
  EXPECT_EQ(e.row(7, 22), e.row(4, 22));
  // The next key brings the cursor's pick into view again.
  EXPECT_EQ(top_weft(8), "0");
}

// P: the whole draft of 100 threads, in strips, to the printer.
TEST(Editor, PrintsTheWholeDraft) {
  draft::Draft d = twill();
  for (int t = 8; t < 100; ++t) {
    d.threading.push_back(bit(t % 4 + 1));
    d.warp_colours.push_back({200, 0, 0});
  }
  d.title = "Twill sampler";
  Editing e = edit_with({key('p'), key('Q')}, d);
  EXPECT_EQ(e.row(1, 25), "SENT TO THE PRINTER");
  std::string expected;
  std::string text = draft_printout(d);
  for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    expected += text.substr(at, end - at) + "\r\n";
  }
  EXPECT_EQ(e.run.printer, expected);
  EXPECT_EQ(e.run.printer.rfind("\x1b"
                                "3\x16Twill sampler\r\n100 THREADS, 6 PICKS, 4 HARNESSES, 4 "
                                "TREADLES\r\n",
                                0),
            0u)
      << e.run.printer.substr(0, 200);
  EXPECT_NE(e.run.printer.find("\r\nTHREADS 61 TO 100\r\n"), std::string::npos);
  // A range marked: only its threads.
  Editing range = edit_with({key('M'), key(Key::end), key('P'), key('Q')}, d);
  EXPECT_NE(range.run.printer.find("\r\nTHREADS 1 TO 100 OF 100\r\n"), std::string::npos);
  Editing some =
      edit_with({key(Key::tab), key(Key::tab), key('M'), key(Key::down), key('P'), key('Q')}, d);
  EXPECT_NE(some.run.printer.find("\r\nPICKS 1 TO 2 OF 6\r\n"), std::string::npos)
      << some.run.printer;
}

TEST(Editor, APrinterFailureShowsWholeUnderTheDraft) {
  ScriptOptions o;
  o.printer_fails = true;
  o.colour_depth = ColourDepth::sixteen;
  o.printer_error = "LP: ERROR - THE PRINTER OR CLASS NAMED IN VOLAN_PRINTER DOES NOT EXIST";
  Editing e = edit_with({key('P'), key('Q')}, twill(), {"TEST", "", {}}, o);
  EXPECT_EQ(e.row(1, 24) + e.row(1, 25),
            "PRINTER NOT AVAILABLE: LP: ERROR - THE PRINTER OR CLASS NAMED IN VOLAN_PRINTER "
            "DOES NOT EXIST");
  EXPECT_EQ(e.row(1, 23), "LONGEST FLOAT: FACE WARP 4, WEFT 2; BACK WARP 4, WEFT 2 (LIMIT 7)");
  EXPECT_EQ(e.row(1, 22), e.row(0, 22));
}

TEST(Editor, ReaderWarningsShowUntilTheFirstKey) {
  Editing e = edit_with({key(Key::right), key('Q')}, twill(),
                        {"TEST", "T.WIF", {"THE FILE HAS NO TREADLING", "THE FILE HAS NO TIE-UP"}});
  EXPECT_EQ(e.row(0, 25), "THE FILE HAS NO TREADLING; THE FILE HAS NO TIE-UP");
  EXPECT_EQ(e.row(1, 25), "");
}

// Drafts at the edges take every key of the table and presses anywhere:
// nothing threaded, no picks, a liftplan of one harness.
TEST(Editor, DraftsAtTheEdgesTakeEveryKey) {
  draft::Draft empty;
  empty.harnesses = 1;
  empty.treadles = 1;
  empty.tieup = {0};
  draft::Draft one_pick = empty;
  one_pick.treadles = 0;
  one_pick.tieup.clear();
  one_pick.threading = {bit(1)};
  one_pick.picks = {bit(1)};
  for (const draft::Draft& d : {empty, one_pick, twill()}) {
    Script steps;
    for (const Binding& b : key_table()) {
      // E asks only in the colour grids: its own test takes it to the edges.
      if (b.command == Command::done || b.command == Command::open ||
          b.command == Command::new_draft || b.command == Command::save ||
          b.command == Command::colour)
        continue;
      for (const Key& k : b.keys) {
        steps.push_back(k);
        if (b.command == Command::counts) steps.insert(steps.end(), {"64", "64"});
        if (b.command == Command::float_limit || b.command == Command::repeat) steps.push_back("2");
        if (b.command == Command::keys) steps.insert(steps.end(), {key(' '), key(' ')});
        if (b.command == Command::at_loom) steps.push_back(key('Q'));
        if (b.command == Command::title) steps.push_back("T");
        // A draft with threads is a profile: K asks for a structure.
        if (b.command == Command::blocks && d.threads() > 0) steps.push_back("");
        steps.push_back(key(Key::tab));
      }
    }
    for (int row = 1; row <= 25; row += 3)
      for (int column = 1; column <= 80; column += 7) steps.push_back(mouse_press(row, column));
    steps.push_back(key('Q'));
    steps.push_back("N");
    Editing e = edit_with(steps, d);
    EXPECT_EQ(e.run.exit.kind, ProgramExit::ended) << d.threads();
    EXPECT_LE(e.edited.draft.harnesses, draft::max_harnesses);
  }
}

using EditorFiles = test_support::InTempFolder;

TEST_F(EditorFiles, EndOfInputAtAnyStepSavesNothing) {
  Script steps = {key(' '), key(Key::tab), key(' '), key('S'), "OUT.WIF", key(' '), key('Q'), "N"};
  for (size_t cut = 0; cut < steps.size(); ++cut) {
    std::filesystem::remove("OUT.WIF");
    Editing e = edit_with(Script(steps.begin(), steps.begin() + cut));
    EXPECT_EQ(e.run.exit.kind, ProgramExit::input_closed) << cut;
    EXPECT_EQ(std::filesystem::exists("OUT.WIF"), cut > 4) << cut;
    ASSERT_TRUE(e.run.cells) << cut;
    EXPECT_EQ(e.run.cell_frames.back(), *e.run.cells) << cut;
  }
}

TEST_F(EditorFiles, OpenAnotherFileOrBeginANewDraft) {
  draft::Draft lift;
  lift.harnesses = 2;
  lift.threading = {bit(1), bit(2), bit(1)};
  lift.picks = {bit(1), bit(2)};
  test_support::write_file("LIFT.WIF", draft::format_wif(lift));
  Editing e = edit_with({key('O'), "NONE.WIF", key(' '), key('o'), "Y", "", "LIFT.WIF", key('N'),
                         "10", "12", "3", "", key('n'), "10", "12", "3", "2", key('Q')});
  EXPECT_EQ(e.row(2, 25), "CANNOT OPEN NONE.WIF: NO SUCH FILE OR DIRECTORY");
  // A change: asked first; Y saves, under the file's own name on Return.
  EXPECT_EQ(e.row(4, 24), "SAVE CHANGES (Y/N)?");
  EXPECT_EQ(e.row(5, 24), "WIF FILE TO SAVE AS (RETURN: THE SAME)?");
  EXPECT_EQ(e.row(6, 24), "DRAFT FILE TO OPEN (RETURN: NONE)?");
  EXPECT_TRUE(std::filesystem::exists("TWILL.WIF"));
  EXPECT_EQ(e.row(7, 25), "OPENED LIFT.WIF");
  EXPECT_EQ(e.row(7, 22), "THREAD 1 OF 3  PICK 1 OF 2  HARNESS 1 OF 2  LIFTPLAN");
  EXPECT_EQ(e.row(8, 24), "NUMBER OF THREADS (1 TO 10000)?");
  EXPECT_EQ(e.row(11, 24), "NUMBER OF TREADLES (1 TO 64)?");
  EXPECT_EQ(e.row(12, 25), "NO NEW DRAFT");
  EXPECT_EQ(e.row(12, 22), e.row(7, 22));
  EXPECT_EQ(e.row(17, 22), "THREAD 1 OF 10  PICK 1 OF 12  HARNESS 1 OF 3  TREADLE 1 OF 2");
  EXPECT_EQ(drawn_in(e.at(17), 3, 10), "..........");
  EXPECT_EQ(e.edited.file, "");
  EXPECT_EQ(e.edited.draft, new_draft(10, 12, 3, 2));
}

// The keys a page shows as buttons: each sends the key of its command, and
// the editor offers none once it is done, for the typed questions after it.
TEST(Editor, OffersItsMainKeysWhileItRuns) {
  Editing e = edit_with({key('Q')});
  ASSERT_EQ(e.run.offers.size(), 2u);
  std::vector<std::pair<std::string, Command>> got;
  for (const OfferedKey& k : e.run.offers[0]) {
    const Binding* b = binding_of(k.key);
    ASSERT_TRUE(b) << k.label;
    got.emplace_back(k.label, b->command);
  }
  std::vector<std::pair<std::string, Command>> want = {
      {"OPEN", Command::open}, {"SAVE", Command::save}, {"PRINT", Command::print},
      {"UNDO", Command::undo}, {"REDO", Command::redo}, {"VIEW", Command::view},
      {"KEYS", Command::keys}, {"DONE", Command::done}};
  EXPECT_EQ(got, want);
  EXPECT_TRUE(e.run.offers[1].empty());
}

// E asks a colour for the thread or pick (for the marked range, in one
// step); the digits give the draft's colours by number.
TEST(Editor, ColoursByRgbNameDigitAndRange) {
  Editing e = edit_with({key(Key::tab),   key(Key::tab),
                         key(Key::tab),   key('E'),
                         "0, 0, 128",     key(Key::right),
                         key('E'),        "purple-ish",
                         "Olive",         key(Key::right),
                         key('M'),        key(Key::right),
                         key(Key::right), key('e'),
                         "#FF8000",       key('2'),
                         key('8'),        key('U'),
                         key(Key::tab),   key('2'),
                         key('Q'),        "N"});
  EXPECT_EQ(e.row(4, 24), "COLOUR (RED, GREEN, BLUE FROM 0 TO 255, OR A NAME)?");
  EXPECT_EQ(e.row(8, 25), "PLEASE TYPE THREE NUMBERS FROM 0 TO 255, OR A NAME THE KEYS (H) LIST");
  EXPECT_EQ(e.row(17, 25), "THE DRAFT HAS 4 COLOURS");
  const draft::Draft& d = e.edited.draft;
  using draft::Rgb;
  // Thread 1 navy, thread 2 olive; threads 3 to 5, marked, orange, then all
  // three the draft's colour 2 (olive: navy, olive, orange in order of use)
  // in one step, which U takes back whole.
  EXPECT_EQ(d.warp_colours[0], (Rgb{0, 0, 128}));
  EXPECT_EQ(d.warp_colours[1], (Rgb{128, 128, 0}));
  for (int t = 2; t < 5; ++t) EXPECT_EQ(d.warp_colours[t], (Rgb{255, 128, 0})) << t;
  EXPECT_EQ(d.warp_colours[5], (Rgb{150, 0, 0}));
  // In the weft colours pick 1 takes colour 2: olive.
  EXPECT_EQ(d.weft_colours[0], (Rgb{128, 128, 0}));
  // Elsewhere the keys say where colours are changed.
  Editing outside = edit_with({key('E'), key('4'), key('Q')});
  EXPECT_EQ(outside.row(1, 25), "COLOURS ARE CHANGED IN THE ROW AND COLUMN OF COLOURS");
  EXPECT_EQ(outside.row(2, 25), "COLOURS ARE CHANGED IN THE ROW AND COLUMN OF COLOURS");
}

// The numbers the yarns bear are the digits that give their colours: a
// digit typed gives the colour shown with it, and the numbers follow the
// order of use as it changes (the twill: red 1, dark red 2, the black weft 3).
TEST(Editor, DigitsGiveTheColoursNumberedOnTheYarns) {
  Editing e = edit_with({key(Key::tab), key(Key::tab), key(Key::tab), key(Key::tab), key('1'),
                         key(Key::down), key('2'), key(Key::back_tab), key('3'), key(Key::right),
                         key('1'), key('Q'), "N"});
  auto weft_numbers = [&](size_t n, int row) { return e.row(n, row).substr(18, 2); };
  EXPECT_EQ(e.row(0, 2), "   11112222");
  EXPECT_EQ(weft_numbers(0, 9), "33");
  EXPECT_EQ(weft_numbers(5, 9), "13");  // pick 1 red
  EXPECT_EQ(weft_numbers(7, 9), "12");  // pick 2 dark red
  // Thread 1 black, the draft's first colour now: red 2, dark red 3.
  EXPECT_EQ(e.row(9, 2), "   12223333");
  EXPECT_EQ(weft_numbers(9, 9), "23");
  EXPECT_EQ(weft_numbers(9, 10), "11");
  // 1 gives thread 2 the black shown as 1.
  EXPECT_EQ(e.row(11, 2), "   11223333");
  EXPECT_EQ(e.edited.draft.warp_colours[1], (draft::Rgb{0, 0, 0}));
  EXPECT_EQ(e.edited.draft.weft_colours[1], (draft::Rgb{150, 0, 0}));
}

// Past nine colours the keys' second page says how many more there are and
// what the screen shows for them.
TEST(Editor, ColoursPastTheNinthAreCountedOnTheKeys) {
  draft::Draft d = twill();
  for (int t = 0; t < 8; ++t) d.warp_colours[t] = {static_cast<std::uint8_t>(20 * t), 90, 90};
  d.weft_colours = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
  Editing e = edit_with({key('H'), key(' '), key(' '), key('Q')}, d);
  std::vector<std::string> colours;
  for (int r = 1; r <= 24; ++r) colours.push_back(e.row(2, r));
  EXPECT_NE(
      std::find(colours.begin(), colours.end(), "AND 2 MORE, SHOWN WITH A DOT (E GIVES THEM)"),
      colours.end());
  EXPECT_EQ(e.row(0, 2), "   12345678");
  EXPECT_EQ(e.row(0, 9).substr(18, 2), "9\xFA");
}

// F2: the title asked and kept, a step of the history.
TEST(Editor, TheTitleIsAskedAndUndone) {
  Editing e = edit_with({function_key(2), "Rosepath runner", key('U'), key('R'), key('Q'), "N"});
  EXPECT_EQ(e.row(1, 24), "TITLE OF THE DRAFT (RETURN: AS IT IS)?");
  EXPECT_EQ(e.edited.draft.title, "Rosepath runner");
  EXPECT_EQ(e.row(3, 24).find("NOT SAVED"), std::string::npos);
  EXPECT_EQ(e.row(4, 24).substr(50, 9), "NOT SAVED");
}

// A title is UTF-8 in the draft (as WIF files hold it) and code page 437
// on the screen and the printer: a file's "Rosengång" shows its å, and an
// å typed at F2 is kept as UTF-8.
TEST(Editor, ATitleOfOtherLettersShowsAndIsKeptAsTheyAre) {
  draft::Draft d = twill();
  d.title = "Roseng\xC3\xA5ng";
  Editing e = edit_with({key('P'), function_key(2), "Bl\x86tt", key('P'), key('Q'), "N"}, d);
  EXPECT_EQ(e.row(0, 22).substr(60), "Roseng\x86ng");
  EXPECT_EQ(e.edited.draft.title, "Bl\xC3\xA5tt");
  EXPECT_EQ(e.row(3, 22).substr(60), "Bl\x86tt");
  EXPECT_NE(e.run.printer.find("Roseng\x86ng\r\n"), std::string::npos)
      << e.run.printer.substr(0, 80);
  EXPECT_NE(e.run.printer.find("Bl\x86tt\r\n"), std::string::npos);
}

// Fewer harnesses or treadles than the draft uses: asked first, naming
// what would go; N keeps the count.
TEST(Editor, CountsThatWouldDropThreadsOrTiesAskFirst) {
  Editing e = edit_with({key('C'), "3", "N", "2", "Y", key('C'), "", "1", "Y", key('Q'), "N"});
  EXPECT_EQ(e.row(2, 24), "2 THREADS AND 2 TIES ARE ON HARNESS 4: DROP THEM (Y/N)?");
  EXPECT_EQ(e.row(3, 24), "NUMBER OF TREADLES (1 TO 64, RETURN: 4)?");
  EXPECT_EQ(e.row(4, 24), "2 PICKS AND 4 TIES ARE ON TREADLES 3 TO 4: DROP THEM (Y/N)?");
  EXPECT_EQ(e.row(5, 22), "THREAD 1 OF 8  PICK 1 OF 6  HARNESS 1 OF 4  TREADLE 1 OF 2");
  // One pick left on treadle 2 (pick 2, and pick 6), one tie (harness 2, 3).
  EXPECT_EQ(e.row(8, 24), "2 PICKS AND 2 TIES ARE ON TREADLE 2: DROP THEM (Y/N)?");
  EXPECT_EQ(e.edited.draft.harnesses, 4);
  EXPECT_EQ(e.edited.draft.treadles, 1);
  // One thing alone: said so.
  draft::Draft one = twill();
  one.threading = {bit(1), bit(2), bit(3), bit(4)};
  one.tieup = {bit(1), bit(2), bit(3), bit(3)};
  Editing single = edit_with({key('C'), "3", "N", "", key('Q')}, one);
  EXPECT_EQ(single.row(2, 24), "1 THREAD IS ON HARNESS 4: DROP IT (Y/N)?");
}

// Return at a Y/N question is the way back: at SAVE CHANGES to the draft,
// nothing saved or left; where a count would drop threads, or a save would
// replace a file, nothing changes. Anything else says why and asks again.
TEST_F(EditorFiles, ReturnAtAYesOrNoQuestionChangesNothing) {
  Editing stay = edit_with({key(' '), key('Q'), "x", "", key('Q'), "N"});
  EXPECT_EQ(stay.row(3, 24), "SAVE CHANGES (Y/N)?");
  EXPECT_EQ(stay.row(3, 25), "PLEASE TYPE Y OR N");
  EXPECT_EQ(stay.row(4, 24).substr(50, 9), "NOT SAVED");  // the draft again, changed
  EXPECT_EQ(stay.row(5, 24), "SAVE CHANGES (Y/N)?");
  EXPECT_FALSE(stay.edited.saved);

  Editing kept = edit_with({key('C'), "3", "", "", key('Q')});
  EXPECT_EQ(kept.row(2, 24), "2 THREADS AND 2 TIES ARE ON HARNESS 4: DROP THEM (Y/N)?");
  EXPECT_EQ(kept.edited.draft, twill());

  test_support::write_file("other.wif", "old");
  Editing named = edit_with({key(' '), key('S'), "other.wif", "", key('Q'), "N"});
  EXPECT_EQ(named.row(3, 24), "THAT FILE EXISTS. REPLACE IT (Y/N)?");
  EXPECT_EQ(named.row(4, 25), "NOTHING SAVED");
  EXPECT_EQ(test_support::read_file("other.wif"), "old");
}

// The draft's own file written meanwhile by someone else, a save into it
// asks first: the other window's save is not lost without a word.
struct Behind {
  const char* what;
  std::function<void()> happens;
  const char* question;  // row 24 at the answer; "" none asked
  const char* answer;
  bool ours;  // the file holds this editor's draft afterwards
};

// What another editor of the same file saved: the twill with thread 2 on
// harness 4.
std::string theirs() {
  draft::Draft d = twill();
  d.threading[1] = bit(4);
  return draft::format_wif(d);
}

TEST_F(EditorFiles, AFileChangedSinceItWasOpenedIsReplacedOnlyWhenTheWeaverSays) {
  auto write_theirs = [] { test_support::write_file("rose.wif", theirs()); };
  auto remove = [] { std::filesystem::remove("rose.wif"); };
  auto same_bytes = [] { test_support::write_file("rose.wif", draft::format_wif(twill())); };
  const char* changed = "rose.wif HAS CHANGED SINCE IT WAS OPENED: REPLACE IT (Y/N)?";
  const char* removed = "rose.wif HAS BEEN REMOVED SINCE IT WAS OPENED: SAVE IT (Y/N)?";
  for (const Behind& c : std::vector<Behind>{
           {"changed, N", write_theirs, changed, "N", false},
           {"changed, Return", write_theirs, changed, "", false},
           {"changed, Y", write_theirs, changed, "Y", true},
           {"removed, N", remove, removed, "n", false},
           {"removed, Y", remove, removed, "y", true},
           {"written again as it was", same_bytes, "", "", true},
       }) {
    SCOPED_TRACE(c.what);
    test_support::write_file("rose.wif", draft::format_wif(twill()));
    // What the file holds once someone else is done with it ("-" none).
    auto held = [] {
      return std::filesystem::exists("rose.wif") ? test_support::read_file("rose.wif") : "-";
    };
    std::string left;
    Script steps = {key(' '), Meanwhile{[&] { c.happens(), left = held(); }}, key('S'), ""};
    if (*c.question) steps.push_back(c.answer);
    steps.push_back(key('Q'));
    steps.push_back("N");
    Editing e = edit_with(steps, twill(), {"TEST", "rose.wif", {}});
    // Frames: 0 Space, 1 S, 2 the name, 3 the question (where one is asked).
    EXPECT_EQ(e.row(2, 24), "WIF FILE TO SAVE AS (RETURN: THE SAME)?");
    if (*c.question) EXPECT_EQ(e.row(3, 24), c.question);
    std::string said = e.row(*c.question ? 4 : 3, 25);
    EXPECT_EQ(said, c.ours ? "SAVED AS rose.wif" : "NOTHING SAVED");
    EXPECT_EQ(e.edited.saved, c.ours);
    if (c.ours) {
      ASSERT_TRUE(std::filesystem::exists("rose.wif"));
      EXPECT_EQ(draft::parse_wif(test_support::read_file("rose.wif")).draft->threading[0], 0u);
    } else {
      EXPECT_EQ(held(), left);  // their bytes exactly, or no file
    }
  }
}

// Two windows open the same draft, each changes it and saves with Return:
// the second is asked, and N keeps the first one's file as it saved it.
// The editor's own saves, one after the other, ask nothing.
TEST_F(EditorFiles, TwoEditorsOfOneFileSavingInTurn) {
  test_support::write_file("rose.wif", draft::format_wif(twill()));
  std::optional<FileNote> noted;
  std::optional<draft::Draft> read;
  run_keys(
      [&](Console& con) {
        OpenedFile opened = open_draft_file(con, "rose.wif");
        read = opened.draft;
        noted = opened.note;
      },
      {});
  ASSERT_TRUE(read);
  EditOptions second = {"TEST", "rose.wif", {}, true, true, noted};

  Editing first =
      edit_with({key(Key::right), key(' '), key('S'), "", key('S'), "", key('S'), "rose", key('Q')},
                *read, {"TEST", "rose.wif", {}, true, true, noted});
  EXPECT_EQ(first.row(3, 24), "WIF FILE TO SAVE AS (RETURN: THE SAME)?");
  EXPECT_EQ(first.row(4, 25), "SAVED AS rose.wif");
  EXPECT_EQ(first.row(6, 25), "SAVED AS rose.wif");
  EXPECT_EQ(first.row(8, 25), "SAVED AS rose.wif");
  EXPECT_TRUE(first.edited.saved);
  const std::string saved_first = test_support::read_file("rose.wif");
  EXPECT_EQ(draft::parse_wif(saved_first).draft->threading[1], bit(1));  // moved to harness 1

  Editing late = edit_with({key(' '), key('S'), "", "N", key('Q'), "N"}, *read, second);
  EXPECT_EQ(late.row(3, 24), "rose.wif HAS CHANGED SINCE IT WAS OPENED: REPLACE IT (Y/N)?");
  EXPECT_EQ(late.row(4, 25), "NOTHING SAVED");
  EXPECT_EQ(test_support::read_file("rose.wif"), saved_first);
  // Saved under another name, as ever: asked only where that file is there.
  Editing elsewhere = edit_with({key(' '), key('S'), "rose-2", key('Q')}, *read, second);
  EXPECT_EQ(elsewhere.row(3, 25), "SAVED AS rose-2.wif");
  EXPECT_EQ(test_support::read_file("rose.wif"), saved_first);
}

// A draft opened with O is noted as it is read: changed meanwhile, its save
// asks too.
TEST_F(EditorFiles, ADraftOpenedWithOIsNotedAsItIsRead) {
  test_support::write_file("lift.wif", draft::format_wif(twill()));
  Editing e = edit_with({key('O'), "lift.wif", key(' '),
                         Meanwhile{[] { test_support::write_file("lift.wif", theirs()); }},
                         key('S'), "", "", key('Q'), "N"},
                        twill(), {"TEST", "", {}});
  EXPECT_EQ(e.row(5, 24), "lift.wif HAS CHANGED SINCE IT WAS OPENED: REPLACE IT (Y/N)?");
  EXPECT_EQ(e.row(6, 25), "NOTHING SAVED");
  EXPECT_EQ(test_support::read_file("lift.wif"), theirs());
}

// Return at S saves into the file the draft came from, under its own name
// even where that has no dot: never into another file beside it.
TEST_F(EditorFiles, ReturnSavesIntoAFileNamedWithoutADot) {
  test_support::write_file("rose", draft::format_wif(twill()));
  test_support::write_file("rose.wif", "kept");
  Editing e = edit_with({key(' '), key('S'), "", key('Q')}, twill(), {"TEST", "rose", {}});
  EXPECT_EQ(e.row(3, 25), "SAVED AS rose");
  EXPECT_EQ(test_support::read_file("rose.wif"), "kept");
  EXPECT_EQ(draft::parse_wif(test_support::read_file("rose")).draft->threading[0], 0u);
}

// A name saved as without a dot in its last part gets ".wif".
TEST_F(EditorFiles, ANameWithoutADotIsSavedAsWif) {
  std::filesystem::create_directory("v1.0");
  Editing e = edit_with({key(' '), key('S'), "mine", key('S'), "v1.0/other", key('Q')});
  EXPECT_EQ(e.row(3, 25), "SAVED AS mine.wif");
  EXPECT_EQ(e.row(5, 25), "SAVED AS v1.0/other.wif");
  EXPECT_TRUE(std::filesystem::exists("mine.wif"));
  EXPECT_TRUE(std::filesystem::exists("v1.0/other.wif"));
  EXPECT_FALSE(std::filesystem::exists("mine"));
  EXPECT_EQ(e.edited.file, "v1.0/other.wif");
}

// Past the history's 256 steps, undone to NOTHING TO UNDO: the draft still
// differs from the one opened, so it is not saved and Q asks.
TEST(Editor, ChangesPastTheHistoryStayUnsaved) {
  Script steps;
  for (int i = 0; i < 257; ++i) steps.push_back(key(' '));
  for (int i = 0; i < 257; ++i) steps.push_back(key('U'));
  steps.push_back(key('Q'));
  steps.push_back("N");
  Editing e = edit_with(steps);
  EXPECT_EQ(e.row(514, 25), "NOTHING TO UNDO");
  EXPECT_EQ(e.row(514, 24).substr(50, 9), "NOT SAVED");
  EXPECT_EQ(e.row(515, 24), "SAVE CHANGES (Y/N)?");
  EXPECT_FALSE(e.edited.saved);
  // A change made and made again by hand is no change.
  Editing twice = edit_with({key(' '), key(' '), key('Q')});
  EXPECT_EQ(twice.row(2, 24).find("NOT SAVED"), std::string::npos);
  EXPECT_EQ(twice.run.exit.kind, ProgramExit::ended);
}

// A draft in no file (typed, a blend just made) is not saved until it is.
TEST(Editor, ADraftInNoFileCountsAsNotSaved) {
  Editing e = edit_with({key('Q'), "N"}, twill(), {"TEST", "", {}, true, false});
  EXPECT_EQ(e.row(0, 24).substr(50, 9), "NOT SAVED");
  EXPECT_EQ(e.row(1, 24), "SAVE CHANGES (Y/N)?");
  EXPECT_FALSE(e.edited.saved);
}

// The limit is kept with the draft in the editor's own section, which
// another program's reader passes over as any section it does not know,
// and comes back when the file is opened again.
TEST_F(EditorFiles, TheFloatLimitIsSavedWithTheDraftAndReadBack) {
  Editing e = edit_with({key('F'), "9", key('S'), "KEPT.WIF", key('Q')});
  EXPECT_EQ(e.row(4, 25), "SAVED AS KEPT.WIF");
  std::string text = test_support::read_file("KEPT.WIF");
  EXPECT_NE(text.find("\r\n[PRIVATE VOLAN EDITOR]\r\nFloat Limit=9\r\n"), std::string::npos)
      << text;
  draft::ReadResult read = draft::parse_wif(text);
  ASSERT_TRUE(read.draft);
  EXPECT_TRUE(read.warnings.empty());
  Editing again = edit_with({key('F'), "", key('Q')}, *read.draft);
  EXPECT_EQ(again.row(0, 23).substr(56), "(LIMIT 9)");
  EXPECT_EQ(again.row(1, 24), "LONGEST FLOAT ALLOWED (1 TO 10000, RETURN: 9)?");
  // A change of the limit alone is a change to save; the same limit again is none.
  Editing changed = edit_with({key('F'), "5", key('F'), "9", key('Q')}, *read.draft);
  EXPECT_EQ(changed.row(2, 24).substr(50, 9), "NOT SAVED");
  EXPECT_EQ(changed.row(4, 24).find("NOT SAVED"), std::string::npos);
  EXPECT_EQ(changed.run.exit.kind, ProgramExit::ended);
  // Saved once more: the one line changed, nothing added.
  Editing resaved =
      edit_with({key('F'), "12", key('S'), "", key('Q')}, *read.draft, {"TEST", "KEPT.WIF", {}});
  std::string after = test_support::read_file("KEPT.WIF");
  EXPECT_NE(after.find("[PRIVATE VOLAN EDITOR]\r\nFloat Limit=12\r\n"), std::string::npos);
  EXPECT_EQ(after.find("Float Limit=9"), std::string::npos);
  EXPECT_EQ(kept_float_limit(*draft::parse_wif(after).draft), 12);
}

}  // namespace
}  // namespace volan::editor
