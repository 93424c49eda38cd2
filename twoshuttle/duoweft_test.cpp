#include "twoshuttle/duoweft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/testing/scripted.h"
#include "console/testing/typed_lines.h"
#include "twoshuttle/design_screen_test.h"

namespace volan::twoshuttle {

using test_support::Lines;
using test_support::operator+;
namespace {

// The threading of the example, typed in small letters, on a blue
// background with a yellow pattern.
const Lines abcba_blue_yellow = {"abcba", "1", "14"};
// After the row entry: no change, no save, the pause, then the menu.
const Lines no_change_no_save_quit = {"N", "N", "", "Q"};

Lines nineteen_rows(const std::string& letters) {
  Lines lines;
  for (int r = 1; r <= 19; ++r) lines = lines + Lines{letters, "N"};
  return lines;
}

std::string repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(Designer, StartUpScreenAndMachineState) {
  ScriptOptions options;
  options.keyboard_status = 0x01;
  options.screen.attribute = 0x1E;
  ScriptRun run = run_script(run_duoweft, {}, options);
  EXPECT_EQ(run.keyboard_status, 0x41);  // Caps Lock on, the other bits kept
  EXPECT_EQ(run.screen.width, 40);
  EXPECT_FALSE(run.screen.blinking);
  Lines expected = {"",
                    "This program helps you design weft-face",
                    "weave structures which use two shuttles",
                    "such as:",
                    "    Boundweave on Opposites and",
                    "    Hallowmeres's block weaves",
                    "",
                    " Enter one repeat (e.g. abcba)     ?"};
  expected.resize(25);
  ASSERT_FALSE(run.frames.empty());
  EXPECT_EQ(rows_of(run.frames.front()), expected);
  EXPECT_EQ(run.frames.front().column, 37);
  // The introduction is in the text colours, whatever the screen was cleared in.
  EXPECT_EQ(run.screen.attr_at(1, 0), 0x07);
}

TEST(Designer, ColourDialogueScreen) {
  ScriptRun run = run_script(run_duoweft, {"abcba", "1"});
  ASSERT_EQ(run.answered.size(), 2u);
  Lines rows = rows_of(run.answered[1]);
  EXPECT_EQ(rows[0], "  Color numbers:");
  EXPECT_EQ(rows[1], "");
  EXPECT_EQ(rows[2], "");
  EXPECT_EQ(rows[3], " 0            black");
  EXPECT_EQ(rows[10], " 7            white");
  EXPECT_EQ(rows[12], " 9            light blue");
  EXPECT_EQ(rows[13], " 10           light green");
  EXPECT_EQ(rows[18], " 15           high intensity white");
  EXPECT_EQ(rows[19], "");
  EXPECT_EQ(rows[20], "");
  EXPECT_EQ(rows[21], " Background color (number)? 1");
  rows = run.rows();
  EXPECT_EQ(rows[22], "");
  EXPECT_EQ(rows[23], " Pattern color? (number)?");
}

TEST(Designer, ColourRangeChecks) {
  struct Case {
    Lines colours;  // the answers to both colour questions
    int background;
    int pattern;
  } cases[] = {
      {{"15", "0"}, 15, 0},
      {{"16", "-1", "1", "14"}, 1, 14},
      {{"1", "16", "-1", "14"}, 1, 14},
      {{"14.6", "0.4"}, 15, 0},
      {{"14.5", "1.5"}, 15, 2},
      {{"-0.2", "0", "15.2", "15"}, 0, 15},
  };
  for (const Case& c : cases) {
    ScriptRun run = run_script(run_duoweft, Lines{"abcba"} + c.colours + Lines{"B", "Q"});
    EXPECT_EQ(run.lines_read, c.colours.size() + 3) << c.colours[0];
    EXPECT_EQ(design_row(run.screen, 1, c.background, c.pattern), repeated(".#.#.", 8))
        << c.colours[0];
  }
}

TEST(Designer, OutOfRangeColourAsksAgainBelowTwoEmptyLines) {
  ScriptRun run = run_script(run_duoweft, {"abcba", "16"});
  Lines rows = run.rows();
  EXPECT_EQ(rows[21], " Background color (number)? 16");
  EXPECT_EQ(rows[22], "");
  EXPECT_EQ(rows[23], "");
  EXPECT_EQ(rows[24], " Background color (number)?");
}

TEST(Designer, ExampleRowsColourTheirBlocks) {
  ScriptRun run = run_script(run_duoweft, abcba_blue_yellow + Lines{"b", "N", "ac", "Q"});
  // Caps Lock turned the typed small letters into capitals.
  EXPECT_EQ(rows_of(run.answered[0])[7], " Enter one repeat (e.g. abcba)     ? ABC");
  EXPECT_EQ(rows_of(run.answered[0])[8], "BA");
  const std::vector<int> row_b = {2, 4, 7, 9, 12, 14, 17, 19, 22, 24, 27, 29, 32, 34, 37, 39};
  const std::vector<int> row_ac = {1,  3,  5,  6,  8,  10, 11, 13, 15, 16, 18, 20,
                                   21, 23, 25, 26, 28, 30, 31, 33, 35, 36, 38, 40};
  for (int c = 1; c <= 40; ++c) {
    bool in_b = std::find(row_b.begin(), row_b.end(), c) != row_b.end();
    bool in_ac = std::find(row_ac.begin(), row_ac.end(), c) != row_ac.end();
    int at1 = Screen::offset(40, 0, c - 1), at2 = Screen::offset(40, 1, c - 1);
    EXPECT_EQ(run.screen.memory[at1], full_block) << c;
    EXPECT_EQ(run.screen.memory[at1 + 1], in_b ? 0x1E : 0x11) << "row B, column " << c;
    EXPECT_EQ(run.screen.memory[at2], full_block) << c;
    EXPECT_EQ(run.screen.memory[at2 + 1], in_ac ? 0x1E : 0x11) << "row AC, column " << c;
  }
  // The rows not yet entered show the background colour.
  EXPECT_EQ(design_row(run.screen, 19, 1, 14), std::string(40, '.'));
}

TEST(Designer, RepeatLengths) {
  struct Case {
    std::string repeat;
    std::string letters;
    std::string row;
  } cases[] = {
      {"ABC", "ABC", std::string(39, '#') + "."},
      {repeated("ABCDEFGHIJ", 4) + "K", "ABCDEFGHIJK", std::string(40, '.')},
      {repeated("ABCDEFGHIJ", 5), "ABCDEFGHIJ", std::string(40, '.')},
      {"ABCBA", "", std::string(40, '.')},
      {"ABCBA", "D", std::string(40, '.')},
  };
  for (const Case& c : cases) {
    ScriptRun run = run_script(run_duoweft, Lines{c.repeat, "1", "14", c.letters, "Q"});
    EXPECT_EQ(design_row(run.screen, 1, 1, 14), c.row) << c.repeat << " / " << c.letters;
    EXPECT_EQ(run.lines_read, 5u) << c.repeat;
  }
}

TEST(Designer, EmptyAndOverlongRepeatsAreAskedAgain) {
  std::string fifty_one(51, 'A');
  ScriptRun run = run_script(run_duoweft, {"", fifty_one, "abc"});
  Lines rows = rows_of(run.answered[2]);
  EXPECT_EQ(rows[7], " Enter one repeat (e.g. abcba)     ?");
  EXPECT_EQ(rows[8], " Please type at least one letter");
  EXPECT_EQ(rows[9], " Enter one repeat (e.g. abcba)     ? AAA");
  EXPECT_EQ(rows[10], std::string(40, 'A'));
  EXPECT_EQ(rows[11], std::string(8, 'A'));
  EXPECT_EQ(rows[12], " One repeat has at most 50 letters");
  EXPECT_EQ(rows[13], " Enter one repeat (e.g. abcba)     ? ABC");
  // The third answer was taken: the colour list follows.
  EXPECT_EQ(run.rows()[0], "  Color numbers:");
}

TEST(Designer, QuitInTheFirstRowListsOneRow) {
  ScriptRun run = run_script(run_duoweft, abcba_blue_yellow + Lines{"b", "Q", "N", "N"});
  Lines rows = rows_of(run.answered[6]);  // the save question
  EXPECT_EQ(rows[19], "");                // no completion line
  EXPECT_EQ(rows[20], "   Do you want to change a row Y/N? N");
  EXPECT_EQ(rows[21], "Do you want to save this pattern Y/N? N");
  rows = run.rows();  // the pause
  EXPECT_EQ(rows[19], "  Threading is  ABCBA");
  EXPECT_EQ(rows[20], "Treadling is B,");
  EXPECT_EQ(rows[21], "");
  EXPECT_EQ(rows[22], "");
  EXPECT_EQ(rows[23], " Enter any letter to continue");
}

TEST(Designer, ChangeARowTakesOnlyYOrN) {
  ScriptRun run = run_script(run_duoweft, abcba_blue_yellow + Lines{"b", "Q", "X", "", "N"});
  // Asked again at the same place: the first answer's letters stay until
  // typed over (here by an empty line, which types over nothing).
  Lines rows = rows_of(run.answered[6]);
  EXPECT_EQ(rows[20], "   Do you want to change a row Y/N? X");
  EXPECT_EQ(rows[21], "");
  EXPECT_EQ(run.rows()[21], "Do you want to save this pattern Y/N?");
}

TEST(Designer, NineteenRowsCompleteThePattern) {
  Lines rows_typed;
  for (int r = 1; r <= 19; ++r) rows_typed = rows_typed + Lines{r % 2 ? "B" : "", "N"};
  ScriptRun run = run_script(run_duoweft, abcba_blue_yellow + rows_typed + Lines{"N", "N"});
  Lines rows = rows_of(run.answered[3 + 38]);
  EXPECT_EQ(rows[19], " P A T T E R N  C O M P L E T E");
  EXPECT_EQ(rows[20], "   Do you want to change a row Y/N? N");
  for (int r = 1; r <= 19; ++r)
    EXPECT_EQ(design_row(run.screen, r, 1, 14),
              r % 2 ? repeated(".#.#.", 8) : std::string(40, '.'));
  rows = run.rows();
  EXPECT_EQ(rows[19], "  Threading is  ABCBA");
  // An empty row shows just its comma.
  EXPECT_EQ(rows[20], "Treadling is B,,B,,B,,B,,B,,B,,B,,B,,B,,");
  EXPECT_EQ(rows[21], "B,");
}

TEST(Designer, RowScreenAndTheChangeQuestion) {
  ScriptRun run = run_script(run_duoweft, abcba_blue_yellow + Lines{"b", "n"});
  Lines rows = rows_of(run.answered[4]);
  EXPECT_EQ(rows[20], " Which blocks do you want colored? B");
  EXPECT_EQ(rows[21], " Do you want to change this row");
  EXPECT_EQ(rows[22], "  yes / Y, no / N, or quit / Q? N");
  // Caps Lock made the small n a capital: the next row is asked for.
  rows = run.rows();
  EXPECT_EQ(rows[20], " Which blocks do you want colored?");
  EXPECT_EQ(rows[21], "");
  EXPECT_EQ(rows[22], "");
}

TEST(Designer, YesRepaintsTheRowAndAsksForItAgain) {
  ScriptRun run = run_script(run_duoweft, abcba_blue_yellow + Lines{"b", "N", "ac", "Y"});
  EXPECT_EQ(design_row(run.screen, 1, 1, 14), repeated(".#.#.", 8));
  EXPECT_EQ(design_row(run.screen, 2, 1, 14), std::string(40, '.'));
  EXPECT_EQ(run.rows()[20], " Which blocks do you want colored?");
  // The repaint hid the cursor; it shows while the line is typed and is
  // hidden again once the input ends.
  EXPECT_TRUE(run.frames[run.frames.size() - 2].cursor_shown);
  EXPECT_FALSE(run.screen.cursor_shown);
  // Row 2 is entered afresh and goes into the listing with its new letters.
  run = run_script(run_duoweft, abcba_blue_yellow + Lines{"b", "N", "ac", "Y", "c", "Q"} +
                                    no_change_no_save_quit);
  EXPECT_EQ(design_row(run.screen, 2, 1, 14), repeated("..#..", 8));
  EXPECT_EQ(rows_of(run.answered[run.answered.size() - 2])[20], "Treadling is B,C,");
}

TEST(Designer, OtherAnswersAskTheChangeQuestionAgain) {
  ScriptRun run = run_script(
      run_duoweft, abcba_blue_yellow + Lines{"b", "yes", "", "Q"} + no_change_no_save_quit);
  EXPECT_EQ(run.lines_read, 11u);
  EXPECT_TRUE(run.switched_to("VOLAN"));
  Lines rows = rows_of(run.answered[5]);  // the second asking
  EXPECT_EQ(rows[20], "");                // the letters' question was cleared
  EXPECT_EQ(rows[21], " Do you want to change this row");
  EXPECT_EQ(rows[22], "  yes / Y, no / N, or quit / Q?");
  // The letters typed first were kept.
  EXPECT_EQ(design_row(run.screen, 1, 1, 14), repeated(".#.#.", 8));
  EXPECT_EQ(rows_of(run.answered[run.answered.size() - 2])[20], "Treadling is B,");
}

TEST(Designer, ClearingKeepsColumnFortyAndRowsTwentyFourAndFive) {
  // A long background answer reaches column 40 of row 22.
  ScriptRun run = run_script(run_duoweft, {"abcba", "000000000001", "14", "b", "N"});
  EXPECT_EQ(run.screen.char_at(21, 39), '1');
  EXPECT_EQ(run.screen.row_text(21), std::string(39, ' ') + "1");
  EXPECT_EQ(run.screen.row_text(23), " Pattern color? (number)? 14");
  // Rows 20, 22 and 23 were blanked cell by cell in the text colours.
  for (int r : {19, 21, 22}) {
    for (int c = 0; c < 39; ++c) {
      EXPECT_EQ(run.screen.char_at(r, c), blank) << r << "," << c;
      EXPECT_EQ(run.screen.attr_at(r, c), 0x07) << r << "," << c;
    }
  }
}

TEST(Designer, ChangingRowFiveThenQuitListsFiveRows) {
  ScriptRun run = run_script(run_duoweft, abcba_blue_yellow + nineteen_rows("A") +
                                              Lines{"Y", "5", "c", "Q"} + no_change_no_save_quit);
  EXPECT_TRUE(run.switched_to("VOLAN"));
  Lines rows = rows_of(run.answered[3 + 38 + 1]);  // the row number
  EXPECT_EQ(rows[20], "   Do you want to change a row Y/N? Y");
  EXPECT_EQ(rows[21], " Which row do you want to change? 5");
  Lines pause = rows_of(run.answered[run.answered.size() - 2]);
  EXPECT_EQ(pause[19], "  Threading is  ABCBA");
  EXPECT_EQ(pause[20], "Treadling is A,A,A,A,C,");
  EXPECT_EQ(design_row(run.screen, 5, 1, 14), repeated("..#..", 8));
  EXPECT_EQ(design_row(run.screen, 6, 1, 14), repeated("#...#", 8));
}

TEST(Designer, ChangedRowBeyondTheRecordedOnesIsDrawnButNotListed) {
  ScriptRun run = run_script(run_duoweft, abcba_blue_yellow + Lines{"a", "N", "b", "Q"} +
                                              Lines{"Y", "7", "c", "N"} + no_change_no_save_quit);
  EXPECT_EQ(design_row(run.screen, 7, 1, 14), repeated("..#..", 8));
  EXPECT_EQ(rows_of(run.answered[run.answered.size() - 2])[20], "Treadling is A,B,");
}

TEST(Designer, RowNumbersOutsideTheDesignAreAskedAgain) {
  ScriptRun run = run_script(
      run_duoweft, abcba_blue_yellow + Lines{"a", "Q", "Y", "0", "20", "5.5", "-1", "2", "b", "Q"} +
                       no_change_no_save_quit);
  EXPECT_TRUE(run.switched_to("VOLAN"));
  Lines rows = rows_of(run.answered[8]);  // the third row number, asked on row 22 again
  EXPECT_EQ(rows[20], "   Do you want to change a row Y/N? Y");
  EXPECT_EQ(rows[21], " Which row do you want to change? 5.5");
  EXPECT_EQ(rows[22], "");
  EXPECT_EQ(design_row(run.screen, 2, 1, 14), repeated(".#.#.", 8));
  EXPECT_EQ(rows_of(run.answered[run.answered.size() - 2])[20], "Treadling is A,B,");
}

TEST(Designer, ListingThatPassesTheLastRowScrollsTheDesign) {
  Lines rows_typed = {"BBBBBBBBB", "N"};
  for (int r = 2; r <= 19; ++r) rows_typed = rows_typed + Lines{"ACACACACA", "N"};
  ScriptRun run = run_script(run_duoweft, abcba_blue_yellow + rows_typed + no_change_no_save_quit);
  std::string treadling = "Treadling is BBBBBBBBB," + repeated("ACACACACA,", 18);
  ASSERT_EQ(treadling.size(), 203u);  // rows 21 to 26: one row too many
  const Screen& pause = run.answered[run.answered.size() - 2];
  Lines rows = rows_of(pause);
  // Everything moved up one row: the design's first row is gone.
  EXPECT_EQ(design_row(pause, 1, 1, 14), repeated("#.#.#", 8));
  EXPECT_EQ(design_row(pause, 18, 1, 14), repeated("#.#.#", 8));
  EXPECT_EQ(rows[18], "  Threading is  ABCBA");
  for (int r = 19; r <= 22; ++r) EXPECT_EQ(rows[r], treadling.substr(40 * (r - 19), 40));
  EXPECT_EQ(rows[23],
            treadling.substr(160, 1) + "Enter any letter to continue " + treadling.substr(190, 10));
  EXPECT_EQ(rows[24], treadling.substr(200));
}

TEST(Designer, NextActionQuestionAndItsAnswers) {
  Lines first = abcba_blue_yellow + Lines{"b", "Q", "N", "N", ""};
  // Another answer asks again; Q returns to the menu.
  ScriptRun run = run_script(run_duoweft, first + Lines{"X", "yes", "Q"});
  EXPECT_TRUE(run.switched_to("VOLAN"));
  EXPECT_EQ(run.lines_read, 11u);
  Lines rows = rows_of(run.answered[8]);
  EXPECT_EQ(rows[19], "   Do you wish to do another pattern wit");
  EXPECT_EQ(rows[20], "h");
  EXPECT_EQ(rows[21], "       this threading / P or another");
  EXPECT_EQ(rows[22], "       threading / T or another");
  EXPECT_EQ(rows[23], "       color /C or quit /Q ? X");
  rows = rows_of(run.answered[9]);
  EXPECT_EQ(rows[19], "   Do you wish to do another pattern wit");
  EXPECT_EQ(rows[23], "       color /C or quit /Q ? YES");

  // T asks for a threading below the old design, then for the colours.
  run = run_script(run_duoweft, first + Lines{"T"});
  rows = run.rows();
  // Column 40 is never blanked: the last letter of the question's first row
  // stays there until the typed repeat reaches it.
  EXPECT_EQ(rows[19], "   Enter one repeat (e.g. abcba)     ? t");
  EXPECT_EQ(design_row(run.screen, 1, 1, 14), repeated(".#.#.", 8));
  run = run_script(run_duoweft, first + Lines{"T", "abc"});
  EXPECT_EQ(run.rows()[0], "  Color numbers:");

  // C goes to the colour list with the same threading.
  run = run_script(run_duoweft, first + Lines{"C", "4", "2", "a", "Q"});
  EXPECT_EQ(design_row(run.screen, 1, 4, 2), repeated("#...#", 8));
}

TEST(Designer, AnotherPatternKeepsThreadingAndColours) {
  ScriptRun run =
      run_script(run_duoweft, abcba_blue_yellow + Lines{"b", "N", "ac", "Q", "N", "N", "", "P"});
  for (int r = 1; r <= 19; ++r) EXPECT_EQ(design_row(run.screen, r, 1, 14), std::string(40, '.'));
  EXPECT_EQ(run.rows()[20], " Which blocks do you want colored?");
  // The rows start again from row 1, and rows the new pattern does not reach
  // keep their old letters in the treadling.
  run = run_script(run_duoweft,
                   abcba_blue_yellow +
                       Lines{"b", "N", "ac", "Q", "N", "N", "", "P", "c", "N", "b", "N", "a", "Q"} +
                       no_change_no_save_quit);
  EXPECT_EQ(design_row(run.screen, 1, 1, 14), repeated("..#..", 8));
  EXPECT_EQ(rows_of(run.answered[run.answered.size() - 2])[20], "Treadling is C,B,A,");
  run = run_script(run_duoweft,
                   abcba_blue_yellow +
                       Lines{"b", "N", "ac", "Q", "N", "N", "", "P", "c", "Q", "Y", "2", "", "Q"} +
                       no_change_no_save_quit);
  EXPECT_EQ(rows_of(run.answered[run.answered.size() - 2])[20], "Treadling is C,,");
}

TEST(Designer, EqualColoursLeaveTheDesignPlain) {
  ScriptRun run = run_script(run_duoweft, {"abcba", "3", "3", "abc", "Q"});
  for (int c = 0; c < 40; ++c) EXPECT_EQ(run.screen.attr_at(0, c), 0x33);
}

}  // namespace
}  // namespace volan::twoshuttle

namespace volan::twoshuttle {
namespace {

// The menu's lines are longer than 40 columns: leaving for it puts the
// display back to 80 columns with blinking.
TEST(Designer, QuitPutsTheDisplayBackForTheMenu) {
  ScriptRun run =
      run_script(run_duoweft, abcba_blue_yellow + Lines{"b", "Q"} + no_change_no_save_quit);
  ASSERT_TRUE(run.switched_to("VOLAN"));
  EXPECT_EQ(run.screen.width, 80);
  EXPECT_TRUE(run.screen.blinking);
}

}  // namespace
}  // namespace volan::twoshuttle
