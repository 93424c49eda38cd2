// The drawdown program's dialogue with a typed draft: the questions, the
// window and its moves, the printer and the closing choice.
#include "drawdown/dalwick.h"

#include <gtest/gtest.h>

#include "drawdown/dalwick_screen_test.h"
#include "suite/closing.h"

namespace volan::drawdown {
namespace {

const std::string legend = "R: NEXT 80 THREADS  L: 80 BEFORE  D: NEXT 20 PICKS  U: 20 BEFORE";
const std::string what_next = "P: PRINT  S: SAVE AS WIF  Q: DONE   WHAT NEXT?";

TEST(Dalwick, StartScreen) {
  ScriptOptions o;
  o.screen.attribute = 0x1E;  // colours another program left
  o.screen.width = 40;
  ScriptRun run = run_script(run_dalwick, {}, o);
  const Screen& s = waiting_for(run, 0);
  EXPECT_EQ(s.width, 80);
  std::vector<std::string> rows = rows_of(s);
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 6),
            (std::vector<std::string>{
                "DALWICK'S *TIDYDRAW* DRAWDOWN PROGRAM",
                "",
                "THE CLOTH A DRAFT WEAVES, FROM A WIF FILE OF ANOTHER WEAVING PROGRAM",
                "OR FROM A THREADING, TIE-UP AND TREADLING TYPED HERE.",
                "",
                "WIF FILE TO OPEN, OR RETURN TO TYPE A DRAFT?",
            }));
  EXPECT_EQ(s.row, 5);
  EXPECT_EQ(s.column, 45);
  EXPECT_EQ(s.attr_at(0, 0), 0x07);
  EXPECT_EQ(s.attr_at(24, 79), 0x07);
  EXPECT_EQ(run.exit.kind, ProgramExit::input_closed);
}

TEST(Dalwick, TypedDraftQuestions) {
  ScriptRun run = run_script(run_dalwick, typed_twill);
  std::vector<std::string> rows = rows_of(run.answered.back());
  // The screen has scrolled up one row by the last empty line.
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 4, rows.begin() + 25),
            (std::vector<std::string>{
                "WIF FILE TO OPEN, OR RETURN TO TYPE A DRAFT?",
                "",
                "NUMBER OF HARNESSES (1 TO 32)? 4",
                "NUMBER OF TREADLES (1 TO 32)? 4",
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

TEST(Dalwick, TypedDraftWindowInWhiteAndBlue) {
  ScriptRun run = run_script(run_dalwick, typed_twill + Lines{"Q", "0"});
  EXPECT_TRUE(run.switched_to("VOLAN"));
  const Screen& s = waiting_for(run, typed_twill.size());
  EXPECT_EQ(colour_rows(s, 1, 5, 6), (std::vector<std::string>{
                                         "FF11..",
                                         "1FF1..",
                                         "11FF..",
                                         "F11F..",
                                         "......",
                                     }));
  EXPECT_EQ(colour_rows(s, 20, 20, 80), (std::vector<std::string>{std::string(80, '.')}));
  std::vector<std::string> rows = rows_of(s);
  EXPECT_EQ(rows[20], "WARP 1-4 OF 4  PICKS 1-4 OF 4  4 HARNESSES, 4 TREADLES");
  EXPECT_EQ(rows[21], legend);
  EXPECT_EQ(rows[22], what_next);
  EXPECT_EQ(rows[23], "");
  EXPECT_EQ(rows[24], "");
  EXPECT_EQ(s.row, 22);
  EXPECT_EQ(s.column, static_cast<int>(what_next.size()) + 1);
  EXPECT_EQ(s.attr_at(20, 0), 0x07);
}

TEST(Dalwick, TypingMistakesAreNamedAndTypedAgain) {
  Lines lines = {"", "0",   "2.5", "33", "X", "4",   "4", "",  "1,2",     "3,5", "3,", "3,4",
                 "", "1,9", "1,2", "",   "3", "4,1", "",  "A", "1,2,3,4", "",    "Q",  "0"};
  ScriptRun run = run_script(run_dalwick, lines, ScriptOptions{});
  EXPECT_TRUE(run.switched_to("VOLAN"));
  struct Case {
    size_t line;  // the answer that is refused
    std::string message;
  } cases[] = {
      {1, "PLEASE TYPE A WHOLE NUMBER FROM 1 TO 32"},
      {2, "PLEASE TYPE A WHOLE NUMBER FROM 1 TO 32"},
      {3, "PLEASE TYPE A WHOLE NUMBER FROM 1 TO 32"},
      {4, "PLEASE TYPE A NUMBER"},
      {7, "PLEASE TYPE AT LEAST ONE THREAD"},
      {9, "5 IS NOT A HARNESS NUMBER FROM 1 TO 4"},
      {10, "A NUMBER IS MISSING NEXT TO A COMMA"},
      {13, "9 IS NOT A HARNESS NUMBER FROM 1 TO 4"},
      {18, "PLEASE TYPE AT LEAST ONE PICK"},
      {19, "A IS NOT A TREADLE NUMBER FROM 1 TO 4"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> rows = rows_of(waiting_for(run, c.line + 1));
    // The message, then the same question again.
    EXPECT_EQ(rows[run.frames[c.line + 1].row - 1], c.message) << "line " << c.line;
  }
  // Nothing typed before a refused line is lost: the threading is 1,2,3,4;
  // treadle 2 ties nothing, treadle 3 harness 3.
  const Screen& s = waiting_for(run, 22);
  EXPECT_EQ(colour_rows(s, 1, 4, 5), (std::vector<std::string>{
                                         "FF11.",
                                         "1111.",
                                         "11F1.",
                                         "F11F.",
                                     }));
}

TEST(Dalwick, PrinterGetsTheWholeDraft) {
  ScriptRun run = run_script(run_dalwick, typed_twill + Lines{"p", "Q", "0"});
  EXPECT_EQ(run.printer,
            "TYPED DRAFT\r\n"
            "4 THREADS, 4 PICKS, 4 HARNESSES, 4 TREADLES\r\n"
            "XX\r\n"
            " XX\r\n"
            "  XX\r\n"
            "X  X\r\n"
            "\r\n"
            "\r\n");
  // The window again, unchanged.
  EXPECT_EQ(colour_rows(waiting_for(run, typed_twill.size() + 1), 1, 1, 5),
            std::vector<std::string>{"FF11."});
}

TEST(Dalwick, APrinterFailureIsShownAndTheWindowStays) {
  ScriptOptions o;
  o.printer_fails = true;
  ScriptRun run = run_script(run_dalwick, typed_twill + Lines{"P", "Q", "0"}, o);
  const Screen& s = waiting_for(run, typed_twill.size() + 1);
  EXPECT_EQ(rows_of(s)[23], "PRINTER NOT AVAILABLE: PRINTER NOT READY");
  EXPECT_EQ(rows_of(s)[22], what_next);
  EXPECT_EQ(colour_rows(s, 1, 1, 5), std::vector<std::string>{"FF11."});
  EXPECT_TRUE(run.switched_to("VOLAN"));
}

// The console shows a printer failure where the cursor is; the drawdown
// keeps it on rows 24 and 25, under the question on row 23 and the cursor
// there after it, whether the printer fails as printing starts (its first
// write), as it is sent the rest of the draft (its second) or as it is asked
// how it is doing before the question (its third). Two rows of it do not
// scroll the first away.
TEST(Dalwick, APrinterFailureGoesUnderTheQuestionWholeAndWhenever) {
  const std::string reason =
      "LP: ERROR - THE PRINTER OR CLASS NAMED IN VOLAN_PRINTER DOES NOT EXIST";
  for (int fails_from : {1, 2, 3}) {
    ScriptOptions o;
    o.printer_fails_from = fails_from;
    o.printer_error = reason;
    ScriptRun run = run_script(run_dalwick, typed_twill + Lines{"P", "Q", "0"}, o);
    const Screen& s = waiting_for(run, typed_twill.size() + 1);
    std::vector<std::string> rows = rows_of(s);
    EXPECT_EQ(rows[20], "WARP 1-4 OF 4  PICKS 1-4 OF 4  4 HARNESSES, 4 TREADLES") << fails_from;
    EXPECT_EQ(rows[22], what_next) << fails_from;
    EXPECT_EQ(rows[23] + rows[24],
              "PRINTER NOT AVAILABLE: LP: ERROR - THE PRINTER OR CLASS NAMED IN VOLAN_PRINTER "
              "DOES NOT EXIST")
        << fails_from;
    EXPECT_EQ(s.row, 22) << fails_from;
    EXPECT_EQ(s.column, 47) << fails_from;
    EXPECT_EQ(colour_rows(s, 1, 1, 5), std::vector<std::string>{"FF11."}) << fails_from;
  }
}

// 100 threads, 45 picks: two windows across, three down.
Lines wide_draft() {
  std::string threading, treadling;
  for (int t = 0; t < 100; ++t) threading += (t ? "," : "") + std::to_string(t % 4 + 1);
  for (int p = 0; p < 45; ++p) treadling += (p ? "," : "") + std::to_string(p % 4 + 1);
  return {"", "4", "4", threading, "", "1,2", "2,3", "3,4", "4,1", treadling, ""};
}

TEST(Dalwick, MovesAndTheirEnds) {
  Lines moves = {"R", "r", "L", "l", "D", "D", "d", "U", "u", "U", "X", "RR", ""};
  Lines lines = wide_draft() + moves + Lines{"Q", "0"};
  ScriptRun run = run_script(run_dalwick, lines);
  EXPECT_TRUE(run.switched_to("VOLAN"));
  std::vector<std::string> status;
  for (size_t i = 0; i <= moves.size(); ++i)
    status.push_back(rows_of(waiting_for(run, wide_draft().size() + i))[20]);
  const std::string loom = "  4 HARNESSES, 4 TREADLES";
  EXPECT_EQ(status, (std::vector<std::string>{
                        "WARP 1-80 OF 100  PICKS 1-20 OF 45" + loom,
                        "WARP 81-100 OF 100  PICKS 1-20 OF 45" + loom,
                        "WARP 81-100 OF 100  PICKS 1-20 OF 45" + loom,
                        "WARP 1-80 OF 100  PICKS 1-20 OF 45" + loom,
                        "WARP 1-80 OF 100  PICKS 1-20 OF 45" + loom,
                        "WARP 1-80 OF 100  PICKS 21-40 OF 45" + loom,
                        "WARP 1-80 OF 100  PICKS 41-45 OF 45" + loom,
                        "WARP 1-80 OF 100  PICKS 41-45 OF 45" + loom,
                        "WARP 1-80 OF 100  PICKS 21-40 OF 45" + loom,
                        "WARP 1-80 OF 100  PICKS 1-20 OF 45" + loom,
                        "WARP 1-80 OF 100  PICKS 1-20 OF 45" + loom,
                        "WARP 1-80 OF 100  PICKS 1-20 OF 45" + loom,
                        "WARP 1-80 OF 100  PICKS 1-20 OF 45" + loom,
                        "WARP 1-80 OF 100  PICKS 1-20 OF 45" + loom,
                    }));
  // Thread 81 is on harness 1, pick 41 on treadle 1: the window's corner.
  const Screen& right = waiting_for(run, wide_draft().size() + 1);
  EXPECT_EQ(colour_rows(right, 1, 2, 22),
            (std::vector<std::string>{"FF11FF11FF11FF11FF11..", "1FF11FF11FF11FF11FF1.."}));
  const Screen& bottom = waiting_for(run, wide_draft().size() + 6);
  EXPECT_EQ(colour_rows(bottom, 5, 6, 4), (std::vector<std::string>{"FF11", "...."}));
  // Another answer asks again, saying what to type.
  const Screen& again = waiting_for(run, wide_draft().size() + 11);
  EXPECT_EQ(rows_of(again)[24], "PLEASE TYPE R, L, D, U, P, S OR Q");
  EXPECT_EQ(rows_of(again)[22], what_next);
}

TEST(Dalwick, ALongAnswerThatScrollsIsRepaired) {
  ScriptRun run = run_script(run_dalwick, typed_twill + Lines{std::string(255, 'R'), "Q", "0"});
  const Screen& s = waiting_for(run, typed_twill.size() + 1);
  EXPECT_EQ(colour_rows(s, 1, 2, 5), (std::vector<std::string>{"FF11.", "1FF1."}));
  EXPECT_EQ(rows_of(s)[20], "WARP 1-4 OF 4  PICKS 1-4 OF 4  4 HARNESSES, 4 TREADLES");
  EXPECT_EQ(rows_of(s)[22], what_next);
}

TEST(Dalwick, ClosingChoiceRepeatsOrReturnsToTheMenu) {
  ScriptRun run = run_script(run_dalwick, typed_twill + Lines{"Q", "1"});
  EXPECT_EQ(run.exit.kind, ProgramExit::input_closed);
  std::vector<std::string> closing = rows_of(run.answered.back());
  EXPECT_EQ(closing[3], suite::closing_text);
  EXPECT_EQ(closing[4], "MENU? 1");
  EXPECT_EQ(rows_of(run.frames.back())[0], "DALWICK'S *TIDYDRAW* DRAWDOWN PROGRAM");
  for (const char* other : {"0", "2", "1.5"}) {
    ScriptRun back = run_script(run_dalwick, typed_twill + Lines{"q", other});
    EXPECT_TRUE(back.switched_to("VOLAN")) << other;
  }
}

}  // namespace
}  // namespace volan::drawdown
