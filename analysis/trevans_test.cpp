/*
 * Runs the analysis on scripted input lines and compares the screens row by row with the expected
 * text. A script is the two counts, the drawdown's rows and the closing answer; `run.answered`
 * gives the screen as a line is typed, and `run.frames` the screen shown while waiting for one.
 * Tests of exact line lengths call the listing functions directly on a screen filled with x's,
 * where printed blanks can be told from untouched cells. The Analysis tests at the end put
 * run_trevalst through the same counts and limits.
 */
#include "analysis/trevans.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/entry.h"
#include "analysis/fixtures_test.h"
#include "analysis/listing.h"
#include "analysis/trevalst.h"
#include "console/testing/scripted.h"
#include "suite/closing.h"

namespace volan::analysis {
namespace {

using namespace fixtures;
using Rows = std::vector<std::string>;

// A separate copy of the text that run_trevans prints, with its double blank before THOSE. A
// change of wording there has to be made here too, or the opening test fails.
const std::string second_instruction =
    "USE NUMERAL 1 FOR THOSE THREADS THAT CROSS OVER A WARP THREAD AND NUMERAL 0 FOR  THOSE THAT "
    "DO NOT";

// The last `n` rows of a screen.
Rows last_rows(const Screen& screen, int n) {
  // `n` must not be greater than the number of rows, or the range would begin before the first
  // one.
  Rows rows = rows_of(screen);
  return Rows(rows.end() - n, rows.end());
}

// A row of the test screen that starts with `s`; the x's after it show
// where the printed text ends.
std::string over_x(std::string s) {
  // Text of up to 80 characters is filled up, so "DRAWDOWN" gets 72 x's; anything longer would be
  // cut.
  s.resize(80, 'x');
  return s;
}

// Runs `list` on a screen filled with x's, from row 1.
ScriptRun on_filled_screen(const std::function<void(Console&)>& list) {
  return run_script(
      [&](Console& con) {
        // A cell takes two bytes in text memory, the character first, so 2 * i reaches the
        // characters and leaves the attributes as they are.
        for (int i = 0; i < 80 * screen_rows; ++i) con.poke_byte(color_memory_segment, 2 * i, 'x');
        con.locate(1, 1);
        list(con);
      },
      {});
}

// Rows are numbered from 1 in set_row and from 0 in the vector, hence the r - 1 below.
Drawdown drawdown_of(const Rows& rows, int columns) {
  Drawdown d;
  d.rows = static_cast<int>(rows.size());
  d.columns = columns;
  for (int r = 1; r <= d.rows; ++r) set_row(d, r, rows[r - 1]);
  return d;
}

TEST(Trevans, OpeningCountsInstructionsAndRows) {
  // The counts and the four rows are the first six lines, so the last row typed is answer 5, and
  // the 0 after it answers the closing choice.
  ScriptRun run = run_script(run_trevans, (typed(4, 5, worked_rows) + Lines{"0"}));
  Rows first_wait = rows_of(run.frames.at(0));
  // The cursor's row and column count from 0: six introduction rows stand above the question, and
  // its 18 characters and a blank put the cursor at column 19.
  EXPECT_EQ(first_wait[6], "NUMBER OF ROWS = ?");
  EXPECT_EQ(run.frames[0].row, 6);
  EXPECT_EQ(run.frames[0].column, 19);
  Rows expected{"THIS PROGRAM IS BASED ON ONE PUBLISHED IN TW&L BY ORVA TREVANS.",
                "",
                "IT PROVIDES THREADING, TIE-UP, AND TREADLING FROM DRAWDOWN INPUT.",
                "",
                "TIE-UP WILL BE CONSISTENT WITH A LOOM EMPLOYING A RISING SHED.",
                "",
                "NUMBER OF ROWS = ? 4",
                "NUMBER OF COLUMNS = ? 5",
                "",
                first_instruction.substr(0, 80),
                first_instruction.substr(80),
                second_instruction.substr(0, 79),  // its 80th character is a blank
                second_instruction.substr(80),
                "",
                "? 10101",
                "? 01110",
                "? 11011",
                "? 10101",
                "",
                "",
                "",
                "",
                "",
                "",
                ""};
  // The screen as the last row is typed, before the listing.
  EXPECT_EQ(rows_of(run.answered.at(5)), expected);
}

TEST(Trevans, WorkedExampleListsTheRisingShedTieUp) {
  // Equal columns share a harness and equal rows a treadle, with harness 1 on the bottom line. Row
  // 1 is 10101: columns 1 and 5 (harness 1) and column 3 (harness 3) hold 1, so the weft crosses
  // over them and they stay down. Columns 2 and 4 (harness 2) hold 0 and are lifted, so the first
  // tie-up column reads 0, 1, 0 from the top.
  ScriptRun run = run_script(run_trevans, (typed(4, 5, worked_rows) + Lines{"0"}));
  // The listing's last 20 rows and the closing choice, on the screen as
  // the weaver answers it; the drawdown has scrolled away above.
  Rows expected{"",
                "THREADING",
                " 0  0  1  0  0",
                " 0  1  0  1  0",
                " 1  0  0  0  1",
                "",
                "",
                "TIE-UP",
                " 0  0  1",
                " 1  0  0",
                " 0  1  0",
                "",
                "",
                "TREADLING",
                " 1  0  0",
                " 0  1  0",
                " 0  0  1",
                " 1  0  0",
                "",
                "",
                "",
                "",
                "",
                suite::closing_text,
                "MENU? 0"};
  // Compared as the last answer is typed, because the closing choice clears the screen afterwards
  // and the final screen no longer has the listing.
  EXPECT_EQ(rows_of(run.answered.back()), expected);
  EXPECT_TRUE(run.switched_to("VOLAN"));
  EXPECT_EQ(run.rows()[0], "");  // cleared
  EXPECT_EQ(run.printer, "");
}

TEST(Trevans, DrawdownLinesAreSixteenCharactersAndEachBlockEndsWithTwoLineMoves) {
  Drawdown d = drawdown_of(worked_rows, 5);
  Draft draft = derive_draft(d);
  ScriptRun run = on_filled_screen(
      [&](Console& con) { screen_block(con, listing_blocks(d, draft, Shed::rising)[0]); });
  // Five cells of three characters and one blank at the end of the line make 16, so the x's go on
  // from the 17th column.
  Rows expected{over_x("DRAWDOWN"),
                over_x(" 1  0  1  0  1  "),
                over_x(" 0  1  1  1  0  "),
                over_x(" 1  1  0  1  1  "),
                over_x(" 1  0  1  0  1  "),
                over_x(""),
                over_x("")};
  EXPECT_EQ(run.rows(1, 7), expected);
  // The carriage return moved the cursor on twice, writing nothing.
  EXPECT_EQ(run.screen.row, 7);
  EXPECT_EQ(run.screen.column, 0);
}

TEST(Trevans, CountLinesAndBlocksOfAOneCellDrawdown) {
  Drawdown d = drawdown_of({"1"}, 1);
  Draft draft = derive_draft(d);
  ScriptRun run = on_filled_screen([&](Console& con) { list_on_screen(con, d, draft); });
  // A number is printed with a blank on both sides, and the one after it shows here because it
  // replaces an x.
  Rows expected{over_x("NUMBER OF ROWS =  1 "),
                over_x("NUMBER OF COLUMNS =  1 "),
                over_x("DRAWDOWN"),
                over_x(" 1  "),
                over_x(""),
                over_x(""),
                over_x("THREADING"),
                over_x(" 1  "),
                over_x(""),
                over_x(""),
                over_x("TIE-UP"),
                over_x(" 0  "),  // the rising shed lifts no harness for a crossing weft
                over_x(""),
                over_x(""),
                over_x("TREADLING"),
                over_x(" 1  "),
                over_x(""),
                over_x("")};
  EXPECT_EQ(run.rows(1, 18), expected);
}

TEST(Trevans, GridLinesOf27CellsOrMoreGoOnAtTheNextRow) {
  // Twenty-six cells take 78 characters, so the blank and digit of the 27th fill columns 79 and
  // 80. The single 1 makes that cell stand out from the zeros.
  Drawdown d = drawdown_of({std::string(26, '0') + "1"}, 27);
  Draft draft = derive_draft(d);
  ScriptRun block = on_filled_screen(
      [&](Console& con) { screen_block(con, listing_blocks(d, draft, Shed::rising)[0]); });
  std::string cells;
  for (int c = 0; c < 26; ++c) cells += " 0 ";
  // 82 characters: the 27th digit is the row's last character, its
  // trailing blank and the line's blank go on at the next row.
  EXPECT_EQ(block.rows(2, 3), (Rows{cells + " 1", over_x("  ")}));

  // In a whole run, 28 cells of one row.
  ScriptRun run = run_script(run_trevans, (typed(1, 28, {std::string(28, '1')}) + Lines{"0"}));
  // The next row starts with the 27th cell's trailing blank, then the blank and digit of the 28th,
  // which is why it reads as two blanks and a 1.
  std::string row;
  for (int c = 0; c < 26; ++c) row += " 1 ";
  row += " 1";
  Rows expected{"NUMBER OF ROWS =  1",
                "NUMBER OF COLUMNS =  28",
                "DRAWDOWN",
                row,
                "  1",
                "",
                "",
                "THREADING",
                row,
                "  1",
                "",
                "",
                "TIE-UP",
                " 0",
                "",
                "",
                "TREADLING",
                " 1",
                "",
                "",
                "",
                "",
                "",
                suite::closing_text,
                "MENU? 0"};
  EXPECT_EQ(rows_of(run.answered.back()), expected);
}

TEST(Trevans, OnlyZerosListTheTieUpAsOne) {
  // All columns are alike and so are both rows, which leaves one harness and one treadle. No weft
  // crosses over a warp thread, so the rising shed lifts that harness and the tie-up is 1.
  ScriptRun run = run_script(run_trevans, (typed(2, 3, {"000", "000"}) + Lines{"0"}));
  Rows expected{"THREADING",         " 1  1  1", "",   "", "TIE-UP", " 1", "", "",
                "TREADLING",         " 1",       " 1", "", "",       "",   "", "",
                suite::closing_text, "MENU? 0"};
  EXPECT_EQ(last_rows(run.answered.back(), 18), expected);
}

TEST(Trevans, RepeatStartsWithAnEmptyLineAndShortRowsInheritNothing) {
  // The first run fills the row with 1s; the second types a single 1.
  ScriptRun run = run_script(
      run_trevans, ((typed(1, 4, {"1111"}) + Lines{"1"}) + (typed(1, 4, {"1"}) + Lines{"0"})));
  // Waiting for the second run's row count: the counts, the row, the
  // closing answer, then this.
  Rows restart = rows_of(run.frames.at(4));
  // The introduction is printed before the loop and does not come back, so the cleared screen
  // holds only the empty line and the question.
  EXPECT_EQ(restart[0], "");
  EXPECT_EQ(restart[1], "NUMBER OF ROWS = ?");
  EXPECT_EQ(restart[2], "");
  // The typed 1 is filled up with zeros. Column 1 goes on harness 1 and the other three on harness
  // 2, which is lifted. Had the first run's 1s remained, all four columns would be equal and share
  // one harness.
  Rows expected{"NUMBER OF ROWS =  1",
                "NUMBER OF COLUMNS =  4",
                "DRAWDOWN",
                " 1  0  0  0",
                "",
                "",
                "THREADING",
                " 0  1  1  1",
                " 1  0  0  0",
                "",
                "",
                "TIE-UP",
                " 1",
                " 0",
                "",
                "",
                "TREADLING",
                " 1",
                "",
                "",
                "",
                "",
                "",
                suite::closing_text,
                "MENU? 0"};
  EXPECT_EQ(rows_of(run.answered.back()), expected);
  EXPECT_TRUE(run.switched_to("VOLAN"));
}

TEST(Trevans, AnyAnswerButOneReturnsToTheMenu) {
  // 1.5 is here to show that the answer is not rounded or cut to 1, which would repeat the run.
  for (const char* answer : {"0", "2", "1.5"}) {
    ScriptRun run = run_script(run_trevans, (typed(1, 1, {"1"}) + Lines{answer}));
    EXPECT_TRUE(run.switched_to("VOLAN")) << answer;
    EXPECT_EQ(run.rows(), Rows(25, "")) << answer;
  }
}

// What both analysis programs share: the counts they refuse and the limits
// that end them.

TEST(Analysis, CountsFitTheGridOnlyAsWholeNumbersFrom1To40) {
  // Besides both ends of the range there are fractions inside and outside it, and 1e30, which is
  // too large for an int, so converting it before checking the range would be undefined.
  struct Case {
    float count;
    bool fits;
  } cases[] = {{1, true},     {40, true},  {17, true},    {0, false},     {41, false},
               {2.5f, false}, {-1, false}, {0.5f, false}, {40.5f, false}, {1e30f, false}};
  for (const Case& c : cases) EXPECT_EQ(fits_grid(c.count, 40), c.fits) << c.count;
}

TEST(Analysis, ACountThatDoesNotFitIsAskedForAgain) {
  struct Case {
    Program program;
    int first_row;  // where the row count is first asked
  } cases[] = {{run_trevans, 7}, {run_trevalst, 1}};
  for (const Case& c : cases) {
    // Three row counts are refused before 4 is taken, and -3 columns before 40 is taken. Frame 6
    // is therefore the wait for the first drawdown row, with six questions and four refusals above
    // it.
    ScriptRun run = run_script(c.program, {"0", "41", "2.5", "4", "-3", "40", "0"});
    Rows rows = rows_of(run.frames.at(6));
    Rows expected{"NUMBER OF ROWS = ? 0",
                  count_refused,
                  "NUMBER OF ROWS = ? 41",
                  count_refused,
                  "NUMBER OF ROWS = ? 2.5",
                  count_refused,
                  "NUMBER OF ROWS = ? 4",
                  "NUMBER OF COLUMNS = ? -3",
                  count_refused,
                  "NUMBER OF COLUMNS = ? 40"};
    // first_row counts from 1: run_trevans asks below its six introduction rows, while
    // run_trevalst asks on the top row.
    EXPECT_EQ(Rows(rows.begin() + c.first_row - 1, rows.begin() + c.first_row - 1 + 10), expected)
        << c.first_row;
  }
}

TEST(Analysis, PassingALimitEndsTheProgramWithTheMessageOnTheScreen) {
  // The first two cases each pass one limit by one, 16 harnesses or 18 treadles. The last passes
  // both and expects the harness message, so the order in which the limits are reported matters.
  struct Case {
    const char* name;
    Rows rows;
    int columns;
    const std::string& message;
  } cases[] = {
      {"17 different columns", binary_columns(17, 5), 17, harness_limit_text},
      {"19 different rows", binary_rows(19, 5), 5, treadle_limit_text},
      {"both limits", straight_draw(19), 19, harness_limit_text},
  };
  for (Program program : {Program(run_trevans), Program(run_trevalst)}) {
    for (const Case& c : cases) {
      int count = static_cast<int>(c.rows.size());
      // A line more than the run takes: no closing choice is asked.
      auto lines = (typed(count, c.columns, c.rows) + Lines{"0"});
      ScriptRun run = run_script(program, lines);
      EXPECT_EQ(run.exit.kind, ProgramExit::ended) << c.name;
      EXPECT_EQ(run.lines_read, lines.size() - 1) << c.name;
      EXPECT_EQ(run.printer, "") << c.name;
      Rows rows = run.rows();
      size_t last = rows.size() - 1;
      while (last > 0 && rows[last].empty()) --last;
      EXPECT_EQ(rows[last], c.message) << c.name;
      // The message stands directly below the last row typed, so a limit ends the program only
      // after the whole drawdown has been entered.
      EXPECT_EQ(rows[last - 1], "? " + c.rows.back()) << c.name;
      // The screen the weaver is left with is the last one shown.
      EXPECT_EQ(rows_of(run.frames.back()), rows) << c.name;
    }
  }
}

TEST(Analysis, SixteenHarnessesAndEighteenTreadlesStillList) {
  // The row of zeros and the row of ones bring the 16 rows to 18 different ones. Being the same in
  // every column, they cannot make two columns differ or agree, so the harnesses stay at 16 and
  // both limits are met exactly.
  Rows rows = straight_draw(16);
  rows.push_back(std::string(16, '0'));
  rows.push_back(std::string(16, '1'));
  ScriptRun screen = run_script(run_trevans, (typed(18, 16, rows) + Lines{"0"}));
  EXPECT_EQ(rows_of(screen.answered.back())[23], suite::closing_text);

  ScriptRun run = run_script(run_trevalst, (typed(18, 16, rows) + Lines{"0"}));
  size_t from = run.printer.find("TIE-UP\r\n");
  size_t to = run.printer.find("\r\n\r\n\r\nTREADLING");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  // The 8 skips "TIE-UP" and its line end, and the 2 keeps the line end of the last harness line
  // for the loop below.
  std::string tie_up = run.printer.substr(from + 8, to - from - 8 + 2);
  // 16 harness lines of 18 cells, each cell four bytes, then a blank.
  int lines = 0;
  // Each step moves past a line end. As the text finishes with one, the last step lands on size()
  // and stops the loop; without it, find would return npos, and adding 2 would wrap round to 1.
  for (size_t at = 0; at < tie_up.size(); at = tie_up.find("\r\n", at) + 2, ++lines)
    EXPECT_EQ(tie_up.find("\r\n", at) - at, 18u * 4 + 1);
  EXPECT_EQ(lines, 16);
}

}  // namespace
}  // namespace volan::analysis
