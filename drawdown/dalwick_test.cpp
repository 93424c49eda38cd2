// The drawdown program's dialogue with a typed draft: the questions, the
// draft in the editor, and the closing choice.
#include "drawdown/dalwick.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "drawdown/dalwick_screen_test.h"
#include "editor/screen_test.h"
#include "suite/closing.h"

namespace volan::drawdown {
namespace {

// Joins typed lines and key presses into one script, the lines first, since the draft has to be
// typed before the editor reads a key.
Script keyed(const Lines& lines, Script after) {
  Script all(lines.begin(), lines.end());
  all.insert(all.end(), after.begin(), after.end());
  return all;
}

TEST(Dalwick, StartScreen) {
  ScriptOptions o;
  o.screen.attribute = 0x1E;  // colours another program left
  o.screen.width = 40;
  ScriptRun run = run_script(run_dalwick, {}, o);
  const Screen& s = waiting_for(run, 0);
  EXPECT_EQ(s.width, 80);
  std::vector<std::string> rows = rows_of(s);
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 7),
            (std::vector<std::string>{
                "DALWICK'S *TIDYDRAW* DRAWDOWN PROGRAM",
                "",
                "THE CLOTH A DRAFT WEAVES, FROM A WIF FILE OF ANOTHER WEAVING PROGRAM",
                "OR FROM A THREADING, TIE-UP AND TREADLING TYPED HERE; * BEGINS AN EMPTY ONE,",
                "AND Q RETURNS TO THE MENU.",
                "",
                "WIF FILE TO OPEN, OR RETURN TO TYPE A DRAFT?",
            }));
  EXPECT_EQ(s.row, 6);
  EXPECT_EQ(s.column, 45);
  EXPECT_EQ(s.attr_at(0, 0), 0x07);
  EXPECT_EQ(s.attr_at(24, 79), 0x07);
  EXPECT_EQ(run.exit.kind, ProgramExit::input_closed);
}

TEST(Dalwick, TypedDraftQuestions) {
  ScriptRun run = run_script(run_dalwick, typed_twill);
  std::vector<std::string> rows = rows_of(run.answered.back());
  // The screen has scrolled up two rows by the last empty line.
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 4, rows.begin() + 25),
            (std::vector<std::string>{
                "WIF FILE TO OPEN, OR RETURN TO TYPE A DRAFT?",
                "",
                "NUMBER OF HARNESSES (1 TO 64)? 4",
                "NUMBER OF TREADLES (1 TO 64)? 4",
                "",
                "THREADING: THE HARNESS OF EACH THREAD, THREAD 1 FIRST, SEPARATED BY",
                "COMMAS, ON AS MANY LINES AS NEEDED. AN EMPTY LINE ENDS IT.",
                "? 1,2,3,4",
                "?",
                "",
                "TIE-UP: THE HARNESSES EACH TREADLE RAISES, SEPARATED BY COMMAS.",
                "AN EMPTY LINE TIES NOTHING.",
                "TREADLE 1? 1,2",
                "TREADLE 2? 2,3",
                "TREADLE 3? 3,4",
                "TREADLE 4? 4,1",
                "",
                "TREADLING: THE TREADLE OF EACH PICK, PICK 1 FIRST, SEPARATED BY",
                "COMMAS, ON AS MANY LINES AS NEEDED. AN EMPTY LINE ENDS IT.",
                "? 1,2,3,4",
                "?",
            }));
}

// The typed twill in the editor: the threading and tie-up as typed, the
// treadling, and the cloth in a white warp and a blue weft.
TEST(Dalwick, ATypedDraftOpensInTheEditor) {
  ScriptRun run = run_keys(run_dalwick, keyed(typed_twill, {key('Q'), "N", "0"}));
  EXPECT_TRUE(run.switched_to("VOLAN"));
  const CellScreen& s = editing(run, 0);
  std::vector<std::string> threading, tieup;
  for (int row = 4; row <= 7; ++row) {
    threading.push_back(editor::squares(s, row, 4, 5));
    tieup.push_back(editor::squares(s, row, 9, 4));
  }
  EXPECT_EQ(threading, (std::vector<std::string>{"...X?", "..X.?", ".X..?", "X...?"}));
  EXPECT_EQ(tieup, (std::vector<std::string>{"..XX", ".XX.", "XX..", "X..X"}));
  EXPECT_EQ(s.at(8, 3).fg, (Rgb{255, 255, 255}));  // a white warp up
  EXPECT_EQ(s.at(8, 5).fg, (Rgb{0, 0, 170}));      // a blue weft over
  EXPECT_EQ(editor::uppers(s, 9, 9, 4) + editor::lowers(s, 9, 9, 4), "07777077");
  std::vector<std::string> rows = rows_of(s);
  EXPECT_EQ(rows[21], "THREAD 1 OF 4  PICK 1 OF 4  HARNESS 1 OF 4  TREADLE 1 OF 4");
  EXPECT_EQ(rows[22], "LONGEST FLOAT: FACE WARP 2, WEFT 2; BACK WARP 2, WEFT 2 (LIMIT 7)");
  // Typed, it is in no file: not saved, and Q asks.
  EXPECT_EQ(rows[23],
            "THREADING     COLOUR VIEW                         NOT SAVED     H OR F1: KEYS");
  EXPECT_EQ(rows[24], "");
  // The closing choice, on a cleared screen in the standard mode.
  std::vector<std::string> closing = rows_of(run.answered.back());
  EXPECT_EQ(closing[0], "");
  EXPECT_EQ(closing[4], "MENU? 0");
}

TEST(Dalwick, TypingMistakesAreNamedAndTypedAgain) {
  Lines lines = {"",    "0", "2.5", "65",  "X", "4", "4",   "", "1,2", "3,5",     "3,,",
                 "3,4", "",  "1,9", "1,2", "",  "3", "4,1", "", "A",   "1,2,3,4", ""};
  ScriptRun run = run_keys(run_dalwick, keyed(lines, {key('q'), "N", "0"}));
  EXPECT_TRUE(run.switched_to("VOLAN"));
  struct Case {
    size_t line;  // the answer that is refused
    std::string message;
  } cases[] = {
      {1, "PLEASE TYPE A WHOLE NUMBER FROM 1 TO 64"},
      {2, "PLEASE TYPE A WHOLE NUMBER FROM 1 TO 64"},
      {3, "PLEASE TYPE A WHOLE NUMBER FROM 1 TO 64"},
      {4, "PLEASE TYPE A WHOLE NUMBER FROM 1 TO 64"},
      {7, "PLEASE TYPE AT LEAST ONE THREAD; AN EMPTY LINE AGAIN TYPES NO DRAFT"},
      {9, "5 IS NOT A HARNESS NUMBER FROM 1 TO 4"},
      {10, "A NUMBER IS MISSING NEXT TO A COMMA"},
      {13, "9 IS NOT A HARNESS NUMBER FROM 1 TO 4"},
      {18, "PLEASE TYPE AT LEAST ONE PICK; AN EMPTY LINE AGAIN TYPES NO DRAFT"},
      {19, "A IS NOT A TREADLE NUMBER FROM 1 TO 4"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> rows = rows_of(waiting_for(run, c.line + 1));
    // The message, then the same question again.
    EXPECT_EQ(rows[run.frames[c.line + 1].row - 1], c.message) << "line " << c.line;
  }
  // Nothing typed before a refused line is lost: the threading is 1,2,3,4;
  // treadle 2 ties nothing, treadle 3 harness 3.
  const CellScreen& s = editing(run, 0);
  std::vector<std::string> tieup;
  for (int row = 4; row <= 7; ++row)
    tieup.push_back(editor::squares(s, row, 4, 4) + editor::squares(s, row, 9, 4));
  EXPECT_EQ(tieup, (std::vector<std::string>{"...X...X", "..X...X.", ".X..X...", "X...X..X"}));
}

// Blanks part the numbers of a line as commas do, and a comma may end a
// line that the next one goes on from.
TEST(Dalwick, NumbersSeparatedByBlanksOrCommasOrBoth) {
  Lines lines = {"", "4", "4", "1 2", "3,", "4 ,", "", "1 2", "2, 3", "3 4,", "4,1", "1 2 3 4", ""};
  ScriptRun run = run_keys(run_dalwick, keyed(lines, {key('Q'), "N", "0"}));
  EXPECT_TRUE(run.switched_to("VOLAN"));
  const CellScreen& s = editing(run, 0);
  std::vector<std::string> grids;
  for (int row = 4; row <= 7; ++row)
    grids.push_back(editor::squares(s, row, 4, 5) + editor::squares(s, row, 9, 4));
  EXPECT_EQ(grids, (std::vector<std::string>{"...X?..XX", "..X.?.XX.", ".X..?XX..", "X...?X..X"}));
  EXPECT_EQ(editor::uppers(s, 10, 9, 4) + editor::lowers(s, 10, 9, 4), "77077770");
}

// "*" at the first question: an empty draft of the size asked, with no
// typed draft first; an empty answer asks the first question again.
TEST(Dalwick, AnEmptyDraftFromTheFirstQuestion) {
  ScriptRun run = run_keys(run_dalwick, {"*", "20", "", "*", "20", "30", "64", "64", key(Key::tab),
                                         key(' '), key('Q'), "N", "0"});
  EXPECT_TRUE(run.switched_to("VOLAN"));
  std::vector<std::string> again = rows_of(waiting_for(run, 3));
  auto asked = std::find(again.begin(), again.end(), "NUMBER OF PICKS (1 TO 10000)?");
  ASSERT_NE(asked, again.end());
  EXPECT_EQ(*(asked + 1), "NO NEW DRAFT");
  EXPECT_EQ(*(asked + 2), "WIF FILE TO OPEN, OR RETURN TO TYPE A DRAFT?");
  std::vector<std::string> sizes = rows_of(waiting_for(run, 7));
  EXPECT_NE(std::find(sizes.begin(), sizes.end(), "NUMBER OF HARNESSES (1 TO 64)? 64"),
            sizes.end());
  std::vector<std::string> shown = rows_of(editing(run, 0));
  EXPECT_EQ(shown[21], "THREAD 1 OF 20  PICK 1 OF 30  HARNESS 1 OF 64  TREADLE 1 OF 64");
  // Nothing to lose until it is changed: then Q asks.
  EXPECT_EQ(shown[23].find("NOT SAVED"), std::string::npos);
  EXPECT_EQ(rows_of(editing(run, 3))[23], "SAVE CHANGES (Y/N)?");
}

// Q at the first question returns to the menu, Caps Lock as it was; a
// typed draft is given up by Return at a count, or by a second empty line
// where the threading or the treadling begins, and the first question comes
// again.
TEST(Dalwick, WaysBackFromTheStartAndTheTypedDraft) {
  for (const char* q : {"Q", "q"}) {
    ScriptOptions caps;
    caps.keyboard_status = caps_lock_bit;
    ScriptRun run = run_script(run_dalwick, {q}, caps);
    EXPECT_TRUE(run.switched_to("VOLAN")) << q;
    EXPECT_EQ(run.keyboard_status, caps_lock_bit) << q;
  }
  const Lines threading = {"", "4", "4"};
  const Lines treadling = {"", "4", "4", "1,2,3,4", "", "1,2", "2,3", "3,4", "4,1"};
  struct {
    Lines typed;  // up to the answer that gives the draft up
    std::string before;
  } cases[] = {
      {{"", ""}, "NUMBER OF HARNESSES (1 TO 64)?"},
      {{"", "4", ""}, "NUMBER OF TREADLES (1 TO 64)?"},
      {threading + Lines{"", ""},
       "PLEASE TYPE AT LEAST ONE THREAD; AN EMPTY LINE AGAIN TYPES NO DRAFT"},
      {treadling + Lines{"", ""},
       "PLEASE TYPE AT LEAST ONE PICK; AN EMPTY LINE AGAIN TYPES NO DRAFT"},
  };
  for (const auto& c : cases) {
    ScriptRun run = run_script(run_dalwick, c.typed + Lines{"Q"});
    EXPECT_TRUE(run.switched_to("VOLAN")) << c.before;
    std::vector<std::string> rows = rows_of(waiting_for(run, c.typed.size()));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(rows.end() - 2, rows.end()),
              (std::vector<std::string>{"NO DRAFT TYPED",
                                        "WIF FILE TO OPEN, OR RETURN TO TYPE A DRAFT?"}))
        << c.before;
    // The answer before: the refusal that said how, or the count's question.
    std::string before = rows.end()[-3];
    EXPECT_EQ(before == "?" ? rows.end()[-4] : before, c.before);
  }
  // A wrong line between two empty ones: the draft is not given up.
  ScriptRun kept = run_keys(run_dalwick, Script{"", "4", "4", "", "9", "", "1,2,3,4", ""});
  EXPECT_FALSE(kept.switched_to("VOLAN"));
  std::vector<std::string> tieup = rows_of(kept.frames.back());
  EXPECT_NE(std::find(tieup.begin(), tieup.end(), "TREADLE 1?"), tieup.end());
}

TEST(Dalwick, ClosingChoiceRepeatsOrReturnsToTheMenu) {
  ScriptRun run = run_keys(run_dalwick, keyed(typed_twill, {key('Q'), "N", "1"}));
  EXPECT_EQ(run.exit.kind, ProgramExit::input_closed);
  std::vector<std::string> closing = rows_of(run.answered.back());
  EXPECT_EQ(closing[3], suite::closing_text);
  EXPECT_EQ(closing[4], "MENU? 1");
  EXPECT_EQ(rows_of(run.frames.back())[0], "DALWICK'S *TIDYDRAW* DRAWDOWN PROGRAM");
  for (const char* other : {"0", "2", "1.5"}) {
    ScriptRun back = run_keys(run_dalwick, keyed(typed_twill, {key('q'), "N", other}));
    EXPECT_TRUE(back.switched_to("VOLAN")) << other;
  }
}

// A change, then Q: asked whether to save; N leaves it unsaved.
TEST(Dalwick, UnsavedChangesAreAskedAbout) {
  ScriptRun run =
      run_keys(run_dalwick, keyed(typed_twill, {key(' '), key('Q'), "MAYBE", "n", "0"}));
  EXPECT_TRUE(run.switched_to("VOLAN"));
  std::vector<std::string> asked = rows_of(editing(run, 2));
  EXPECT_EQ(asked[23], "SAVE CHANGES (Y/N)?");
  std::vector<std::string> again = rows_of(editing(run, 3));
  EXPECT_EQ(again[23], "SAVE CHANGES (Y/N)?");
  EXPECT_EQ(rows_of(run.answered.back())[4], "MENU? 0");
}

}  // namespace
}  // namespace volan::drawdown
