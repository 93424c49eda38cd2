/*
 * Plays scripted answers into the estimate dialogue and compares the printer text and the screen
 * rows with what a weaver should get. One set of placemat answers is the base; helpers change
 * single answers or add the overshot and closing ones, and the expected worksheets and transcripts
 * are put together from shared parts in the same way. A script must hold exactly the answers the
 * dialogue will ask for, in order, because one too many or too few shifts all that follow. The
 * closing answer 0 leaves for VOLAN and 1 starts another worksheet.
 */
#include "estimate/yarncalc.h"

#include <gtest/gtest.h>

#include "console/testing/scripted.h"
#include "suite/closing.h"

namespace volan::estimate {
namespace {

// Result labels start in column 10.
const std::string at10(9, ' ');

// The answers of the placemats worksheet up to the overshot question.
const std::vector<std::string> placemats = {
    "PLACEMATS", "3/1/86", "ROSEPATH", "OWN",              // description
    "30",        "6",      "10",       "10",  "2",  "21",  // length and allowances
    "3.5",                                                 // the warp raised to 3.5 yards
    "10",        "24",     "4",                            // width, sett, balance threads
    "1708",      "24",     "1500",     "20",  "18",        // yarns and unit costs
};

// Where each number stands among those answers.
enum Answer : size_t {
  // Starts at 4 to skip the four description answers; the rest count up in the order of the
  // questions, so weft_unit_cost is 18, the last index in placemats. A question added or moved
  // must change both lists together.
  item_length = 4,
  hem_allowance,
  take_up,
  shrinkage,
  item_count,
  loom_waste,
  warp_length,
  width_in_reed,
  ends_per_inch,
  balance_threads,
  warp_yards_per_pound,
  picks_per_inch,
  weft_yards_per_pound,
  warp_unit_cost,
  weft_unit_cost,
};

// The placemats with some answers changed.
std::vector<std::string> placemats_with(
    std::initializer_list<std::pair<Answer, const char*>> changes) {
  // Works on a copy, so the shared placemats stay as they are for the other tests.
  std::vector<std::string> lines = placemats;
  // The enum is unscoped, so its names convert straight to vector indexes.
  for (const auto& [answer, typed] : changes) lines[answer] = typed;
  return lines;
}

// Takes the lines by value and returns the lengthened copy, which lets calls be nested and leaves
// the argument untouched.
std::vector<std::string> answers(std::vector<std::string> lines,
                                 std::initializer_list<std::string> more) {
  lines.insert(lines.end(), more);
  return lines;
}
// Y brings two more questions, so this script has 22 answers against 20 for the one that ends in
// N. Neither includes the closing answer.
std::vector<std::string> with_overshot() { return answers(placemats, {"Y", "900", "24"}); }
std::vector<std::string> without_overshot() { return answers(placemats, {"N"}); }

// The printed worksheet, line by line, each line ending in 13 10.
const std::string worksheet_head =
    "   MATERIALS' ESTIMATE FOR A WEAVING PROJECT\r\n"
    "\r\n"
    "\r\n"
    "ITEM TO BE WOVEN:PLACEMATS\r\n"
    "DATE:3/1/86\r\n"
    "PATTERN:ROSEPATH\r\n"
    "PATTERN SOURCE:OWN\r\n"
    "\r\n"
    "\r\n"
    "LENGTH OF ITEM (INCHES):  30 \r\n"
    "ALLOWANCE FOR HEMS OR FRINGES  (INCHES):  6 \r\n"
    "ALLOWANCE FOR TAKEUP:  10 %\r\n"
    "ALLOWANCE FOR SHRINKAGE IN WASHING:  10 %\r\n"
    "NUMBER OF ITEMS TO BE MADE:  2 \r\n"
    "LOOM WASTE (INCHES):  21 \r\n"
    "         WARP LENGTH IN YARDS=      3.0\r\n"
    "CHANGED WARP LENGTH TO  (YARDS):  3.5 \r\n"
    "WIDTH IN REED  (INCHES):  10 \r\n"
    "ENDS PER INCH:  24 \r\n"
    "NUMBER OF BALANCE THREADS:  4 \r\n"
    "         TOTAL ENDS=  244 \r\n"
    "         TOTAL WARP YARDS=    854.0\r\n"
    "WARP YARDS PER POUND:  1708 \r\n"
    "         TOTAL WARP IN POUNDS=      0.5\r\n"
    "WEFT PICKS PER INCH:  24 \r\n"
    "         TOTAL WEFT YARDS=    711.7\r\n"
    "WEFT YARDS PER POUND:  1500 \r\n"
    "         TOTAL WEFT IN POUNDS=      0.5\r\n"
    "UNIT COST OF WARP  ($/LB):  20 \r\n"
    "         TOTAL COST OF WARP=     $10.00\r\n"
    "UNIT COST OF WEFT  ($/LB):  18 \r\n"
    "         TOTAL COST OF WEFT=      $8.54\r\n";
// Strings at namespace scope in one file are initialised in the order they are defined, so
// worksheet_head must stay above this. The total is 10.00 + 8.54 + 18.98 = 37.52.
const std::string worksheet_with_overshot = worksheet_head +
                                            "OVERSHOT YARDS PER POUND:  900 \r\n"
                                            "         TOTAL OVERSHOT IN POUNDS=      0.8\r\n"
                                            "UNIT COST OF OVERSHOT   ($/LB):  24 \r\n"
                                            "         TOTAL COST OF OVERSHOT=     $18.98\r\n"
                                            "         TOTAL PROJECT COST=     $37.52\r\n";
// Without the overshot lines the total is 10.00 + 8.54 = 18.54.
const std::string worksheet_without_overshot =
    worksheet_head + "         TOTAL PROJECT COST=     $18.54\r\n";
// The closing choice's two empty lines.
const std::string closing_lines = "\r\n\r\n";

// Every line the screen shows in one run, in order, as it scrolls past.
std::vector<std::string> screen_head() {
  // The 28 lines up to the overshot question. Prompts appear with a question mark and the typed
  // answer, and the rows carry no trailing blanks: 244 ends here at its last digit, while the
  // printer text keeps the blank after it.
  return {
      "     COMPUTER PROGRAM FOR WEAVING CALCULATIONS",
      "ITEM TO BE WOVEN? PLACEMATS",
      "DATE? 3/1/86",
      "PATTERN? ROSEPATH",
      "PATTERN SOURCE? OWN",
      "LENGTH OF ITEM (INCHES)? 30",
      "ALLOWANCE FOR HEMS OR FRINGES  (INCHES)? 6",
      "ALLOWANCE FOR TAKEUP   (%)? 10",
      "ALLOWANCE FOR SHRINKAGE IN WASHING   (%)? 10",
      "NUMBER OF ITEMS TO BE MADE ? 2",
      "LOOM WASTE (INCHES)? 21",
      at10 + "WARP LENGTH IN YARDS - " + "     3.0",
      "INCREASE WARP LENGTH TO  (YARDS)? 3.5",
      "WIDTH IN REED  (INCHES)? 10",
      "ENDS PER INCH? 24",
      "NUMBER OF BALANCE THREADS  (+ OR -)? 4",
      at10 + "TOTAL ENDS - " + " 244",
      at10 + "TOTAL WARP YARDS - " + "   854.0",
      "WARP YARDS PER POUND? 1708",
      at10 + "TOTAL WARP IN POUNDS - " + "     0.5",
      "WEFT PICKS PER INCH? 24",
      at10 + "TOTAL WEFT YARDS-" + "   711.7",
      "WEFT YARDS PER POUND? 1500",
      at10 + "TOTAL WEFT IN POUNDS - " + "     0.5",
      "UNIT COST OF WARP  ($/LB)? 20",
      at10 + "TOTAL COST OF WARP - " + "    $10.00",
      "UNIT COST OF WEFT  ($/LB)? 18",
      at10 + "TOTAL COST OF WEFT - " + "     $8.54",
  };
}
std::vector<std::string> closing_screen_lines() {
  // The three empty lines match lines_before = 3 in the dialogue; the 0 is the answer that leaves
  // for the menu.
  return {"", "", "", suite::closing_text, "MENU? 0"};
}
// Joins the common opening, the part that depends on the overshot answer and the closing lines
// into one run as it would look without scrolling.
std::vector<std::string> transcript(std::vector<std::string> head,
                                    const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  // Held in a variable because begin and end must come from the same vector; two calls to
  // closing_screen_lines would give two separate ones.
  auto closing = closing_screen_lines();
  head.insert(head.end(), closing.begin(), closing.end());
  return head;
}
std::vector<std::string> screen_with_overshot() {
  std::vector<std::string> overshot = {
      "IS THERE AN OVERSHOT?  (Y OR N)? Y",
      "OVERSHOT YARDS PER POUND? 900",
      at10 + "TOTAL OVERSHOT IN POUNDS - " + "     0.8",
      "UNIT COST OF OVERSHOT   ($/LB)? 24",
      at10 + "TOTAL COST OF OVERSHOT - " + "    $18.98",
      at10 + "TOTAL PROJECT COST - " + "    $37.52",
  };
  // 28 + 6 + 5 = 39 lines, more than a screen holds, so tests compare windows cut out by
  // rows_from.
  return transcript(screen_head(), overshot);
}
std::vector<std::string> screen_without_overshot() {
  std::vector<std::string> no_overshot = {
      "IS THERE AN OVERSHOT?  (Y OR N)? N",
      at10 + "TOTAL PROJECT COST - " + "    $18.54",
  };
  return transcript(screen_head(), no_overshot);
}

// `count` lines of a transcript from `first` on, as 25 screen rows.
std::vector<std::string> rows_from(const std::vector<std::string>& lines, size_t first,
                                   size_t count) {
  // The range must lie within the transcript: first + count may not pass lines.size().
  std::vector<std::string> rows(lines.begin() + first, lines.begin() + first + count);
  // Pads a short window with empty rows, as the screen has below its last line; a count above 25
  // would be cut off here.
  rows.resize(screen_rows);
  return rows;
}

// The printer's lines that hold a result (they start at column 10).
std::vector<std::string> printed_results(const std::string& printer) {
  // Picks out the result lines by their nine leading blanks, which the title, with three, does not
  // have. A plain worksheet gives 9 of them and one with an overshot gives 11.
  std::vector<std::string> lines;
  size_t at = 0;
  // Steps past both characters of each line end; text after the last line end would not be looked
  // at.
  for (size_t end; (end = printer.find("\r\n", at)) != std::string::npos; at = end + 2) {
    std::string line = printer.substr(at, end - at);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (line.rfind(at10, 0) == 0) lines.push_back(line);
  }
  return lines;
}

// Whether some screen the weaver was asked a question on shows this row.
bool seen_on_screen(const ScriptRun& run, const std::string& row) {
  // Looks through all the saved frames, since a result may have scrolled away or been cleared by
  // the end of the run. The whole row must match, not just a part of it.
  for (const Screen& s : run.frames)
    for (const std::string& r : rows_of(s))
      if (r == row) return true;
  return false;
}

// Checks the full printout and two views of the screen for both overshot answers, using the
// placemat figures.
TEST(Yarncalc, WorkedExample) {
  struct {
    const char* overshot;
    std::vector<std::string> lines;
    std::string printer;
    std::vector<std::string> screen;
  } cases[] = {
      {"Y", with_overshot(), worksheet_with_overshot, screen_with_overshot()},
      {"N", without_overshot(), worksheet_without_overshot, screen_without_overshot()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.overshot);
    // The added 0 answers the closing choice, which is what makes the switch to VOLAN happen.
    ScriptRun run = run_script(run_yarncalc, answers(c.lines, {"0"}));
    EXPECT_TRUE(run.switched_to("VOLAN"));
    // The closing lines are printed even when the weaver leaves, not only before another
    // worksheet.
    EXPECT_EQ(run.printer, c.printer + closing_lines);
    // The first fourteen lines, before the screen scrolls; then the last 25
    // as the weaver answers the closing choice.
    EXPECT_EQ(rows_of(run.answered[width_in_reed]), rows_from(c.screen, 0, 14));
    EXPECT_EQ(rows_of(run.answered.back()), rows_from(c.screen, c.screen.size() - 25, 25));
    // The closing choice clears the screen.
    EXPECT_EQ(run.rows(), std::vector<std::string>(screen_rows));
  }
}

TEST(Yarncalc, RepeatPrintsTheWorksheetAgainAfterTwoEmptyLines) {
  // The 1 goes between the two sets of answers, where the closing choice asks for it.
  std::vector<std::string> lines = answers(with_overshot(), {"1"});
  // The temporary vector lives until the loop ends, so the references into it stay valid.
  for (const std::string& l : with_overshot()) lines.push_back(l);
  lines.push_back("0");
  ScriptRun run = run_script(run_yarncalc, lines);
  EXPECT_TRUE(run.switched_to("VOLAN"));
  EXPECT_EQ(run.printer,
            worksheet_with_overshot + closing_lines + worksheet_with_overshot + closing_lines);
  // The second run starts at the screen title on the cleared screen.
  size_t second_item = with_overshot().size() + 1;
  // The first run takes answers 0 to 21 and the 1 is number 22, so number 23 is the second item
  // name. At that moment only the title and the first question may be on the screen.
  std::vector<std::string> expected(screen_rows);
  expected[0] = "     COMPUTER PROGRAM FOR WEAVING CALCULATIONS";
  expected[1] = "ITEM TO BE WOVEN? PLACEMATS";
  EXPECT_EQ(rows_of(run.answered[second_item]), expected);
}

// The first worksheet has an overshot and the second does not, so a leftover $18.98 would show as
// a second total of $37.52 instead of $18.54.
TEST(Yarncalc, NoOvershotInALaterRunCostsWarpAndWeftOnly) {
  std::vector<std::string> lines = answers(with_overshot(), {"1"});
  for (const std::string& l : without_overshot()) lines.push_back(l);
  lines.push_back("0");
  ScriptRun run = run_script(run_yarncalc, lines);
  EXPECT_EQ(run.printer,
            worksheet_with_overshot + closing_lines + worksheet_without_overshot + closing_lines);
}

// Covers both cases of the letter, blanks around it, longer words and an empty answer; whichever
// way an answer is taken, the printed worksheet must be one of the two known ones.
TEST(Yarncalc, OnlyNOrSmallNSkipsTheOvershot) {
  struct {
    const char* answer;
    bool asks_overshot;
  } cases[] = {{"N", false}, {"n", false}, {" n ", false}, {"NO", true}, {"no", true},
               {"", true},   {"Y", true},  {"y", true},    {"X", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("answer \"") + c.answer + "\"");
    std::vector<std::string> lines = answers(placemats, {c.answer});
    // The two overshot answers are added only where they will be asked for; otherwise 900 would
    // reach the closing choice.
    if (c.asks_overshot) lines = answers(lines, {"900", "24"});
    ScriptRun run = run_script(run_yarncalc, answers(lines, {"0"}));
    EXPECT_TRUE(run.switched_to("VOLAN"));
    EXPECT_EQ(
        run.printer,
        (c.asks_overshot ? worksheet_with_overshot : worksheet_without_overshot) + closing_lines);
  }
}

TEST(Yarncalc, StartClearsTheScreen) {
  ScriptOptions options;
  // Fills a whole row with X before the program starts, so the test fails if the old screen
  // contents survive.
  for (int c = 0; c < 80; ++c) options.screen.memory[Screen::offset(80, 12, c)] = 'X';
  // With no answers at all, the run stops at the first question, and the first frame shows the
  // screen as that question is asked.
  ScriptRun run = run_script(run_yarncalc, {}, options);
  std::vector<std::string> expected(screen_rows);
  expected[0] = "     COMPUTER PROGRAM FOR WEAVING CALCULATIONS";
  expected[1] = "ITEM TO BE WOVEN?";
  EXPECT_EQ(rows_of(run.frames.front()), expected);
  EXPECT_EQ(run.exit.kind, ProgramExit::input_closed);
}

TEST(Yarncalc, ADivisorOfZeroShowsNotDefined) {
  const std::string undefined = "NOT DEFINED (DIVISOR IS 0)";
  struct {
    const char* divisor;
    std::vector<std::string> lines;
    std::vector<std::string> results;
  } cases[] = {
      {"warp yards per pound",
       answers(placemats_with({{warp_yards_per_pound, "0"}}), {"N"}),
       {at10 + "WARP LENGTH IN YARDS=      3.0", at10 + "TOTAL ENDS=  244 ",
        at10 + "TOTAL WARP YARDS=    854.0", at10 + "TOTAL WARP IN POUNDS= " + undefined,
        at10 + "TOTAL WEFT YARDS=    711.7", at10 + "TOTAL WEFT IN POUNDS=      0.5",
        at10 + "TOTAL COST OF WARP= " + undefined, at10 + "TOTAL COST OF WEFT=      $8.54",
        at10 + "TOTAL PROJECT COST= " + undefined}},
      {"ends per inch",
       answers(placemats_with({{ends_per_inch, "0"}}), {"Y", "900", "24"}),
       {at10 + "WARP LENGTH IN YARDS=      3.0", at10 + "TOTAL ENDS=  4 ",
        at10 + "TOTAL WARP YARDS=     14.0", at10 + "TOTAL WARP IN POUNDS=      0.0",
        at10 + "TOTAL WEFT YARDS= " + undefined, at10 + "TOTAL WEFT IN POUNDS= " + undefined,
        at10 + "TOTAL COST OF WARP=      $0.16", at10 + "TOTAL COST OF WEFT= " + undefined,
        at10 + "TOTAL OVERSHOT IN POUNDS= " + undefined,
        at10 + "TOTAL COST OF OVERSHOT= " + undefined, at10 + "TOTAL PROJECT COST= " + undefined}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.divisor);
    ScriptRun run = run_script(run_yarncalc, answers(c.lines, {"0"}));
    EXPECT_TRUE(run.switched_to("VOLAN"));
    EXPECT_EQ(printed_results(run.printer), c.results);
  }
  // No closing answer is given, so the input ends at the closing question, whose frame still holds
  // the project cost.
  ScriptRun run = run_script(run_yarncalc, cases[0].lines);
  EXPECT_TRUE(seen_on_screen(run, at10 + "TOTAL WARP IN POUNDS - " + undefined));
  EXPECT_TRUE(seen_on_screen(run, at10 + "TOTAL COST OF WARP - " + undefined));
  EXPECT_TRUE(seen_on_screen(run, at10 + "TOTAL PROJECT COST - " + undefined));
}

// 36000000 / 36 gives the million yards, but the later figures use the 3.5 yards still in the
// answers. So the warp is 854 yards, at 1 to the pound 854 pounds, and at 2000 dollars
// $1708000.00. With no loom waste the weft is 854 yards too, one pound for 18 dollars.
TEST(Yarncalc, LargeValuesShowInFull) {
  // A warp of a million yards, and a warp yarn of 2,000 dollars a pound.
  std::vector<std::string> lines =
      placemats_with({{item_length, "36000000"},
                      {hem_allowance, "0"},
                      {take_up, "0"},
                      {shrinkage, "0"},
                      {item_count, "1"},
                      {loom_waste, "0"},
                      {warp_yards_per_pound, "1"},
                      {warp_unit_cost, "2000"},
                      {weft_yards_per_pound, "854"}});  // one pound of weft
  ScriptRun run = run_script(run_yarncalc, answers(lines, {"N", "0"}));
  std::vector<std::string> results = printed_results(run.printer);
  // Stops the test here if the count is wrong, as the indexes below would otherwise run past the
  // end.
  ASSERT_EQ(results.size(), 9u);
  EXPECT_EQ(results[0], at10 + "WARP LENGTH IN YARDS= 1000000.0");
  EXPECT_EQ(results[3], at10 + "TOTAL WARP IN POUNDS=    854.0");
  EXPECT_EQ(results[6], at10 + "TOTAL COST OF WARP= $1708000.00");
  EXPECT_EQ(results[8], at10 + "TOTAL PROJECT COST= $1708018.00");
  EXPECT_TRUE(seen_on_screen(run, at10 + "WARP LENGTH IN YARDS - 1000000.0"));
  EXPECT_TRUE(seen_on_screen(run, at10 + "TOTAL PROJECT COST - $1708018.00"));
}

TEST(Yarncalc, NegativeBalanceThreadsBelowTheWidth) {
  // 240 ends in the reed less 250 balance threads: every yardage and cost
  // turns negative, with the sign just before the digits or the "$".
  std::vector<std::string> lines = placemats_with(
      {{balance_threads, "-250"}, {warp_yards_per_pound, "10"}, {weft_yards_per_pound, "10"}});
  // The -10 ends over 3.5 yards make -35.0 yards, at 10 to the pound -3.5 pounds and at 20 dollars
  // -$70.00. The weft comes to -$52.50, so the total is -$122.50.
  ScriptRun run = run_script(run_yarncalc, answers(lines, {"N", "0"}));
  std::vector<std::string> expected = {
      at10 + "WARP LENGTH IN YARDS=      3.0", at10 + "TOTAL ENDS= -10 ",
      at10 + "TOTAL WARP YARDS=    -35.0",     at10 + "TOTAL WARP IN POUNDS=     -3.5",
      at10 + "TOTAL WEFT YARDS=    -29.2",     at10 + "TOTAL WEFT IN POUNDS=     -2.9",
      at10 + "TOTAL COST OF WARP=    -$70.00", at10 + "TOTAL COST OF WEFT=    -$52.50",
      at10 + "TOTAL PROJECT COST=   -$122.50",
  };
  EXPECT_EQ(printed_results(run.printer), expected);
  EXPECT_TRUE(seen_on_screen(run, at10 + "TOTAL ENDS - -10"));
  EXPECT_TRUE(seen_on_screen(run, at10 + "TOTAL PROJECT COST -   -$122.50"));
}

// The computed 3.0 yards are still shown, but the typed 2 yards rule from there on: 2 * 244 =
// 488.0 warp yards.
TEST(Yarncalc, ASmallerWarpLengthIsPrintedAndUsed) {
  ScriptRun run =
      run_script(run_yarncalc, answers(placemats_with({{warp_length, "2"}}), {"N", "0"}));
  EXPECT_NE(run.printer.find("CHANGED WARP LENGTH TO  (YARDS):  2 \r\n"), std::string::npos);
  std::vector<std::string> results = printed_results(run.printer);
  ASSERT_EQ(results.size(), 9u);
  EXPECT_EQ(results[0], at10 + "WARP LENGTH IN YARDS=      3.0");
  EXPECT_EQ(results[2], at10 + "TOTAL WARP YARDS=    488.0");
  // (72 - 21) / 864 * 24 * 244
  EXPECT_EQ(results[4], at10 + "TOTAL WEFT YARDS=    345.7");
}

// Runs one two-worksheet script through both programs, so the overshot branch, the repeat and the
// plain ending are all compared.
TEST(Weave, SameDialogueWithoutAPrinterByte) {
  std::vector<std::string> lines = answers(with_overshot(), {"1"});
  for (const std::string& l : without_overshot()) lines.push_back(l);
  lines.push_back("0");
  ScriptRun weave = run_script(run_weave, lines);
  ScriptRun yarncalc = run_script(run_yarncalc, lines);
  EXPECT_TRUE(weave.switched_to("VOLAN"));
  EXPECT_EQ(weave.printer, "");
  // Equal lengths must be sure before the loop uses one index for both runs; a difference also
  // means the two asked different numbers of questions.
  ASSERT_EQ(weave.answered.size(), yarncalc.answered.size());
  for (size_t i = 0; i < weave.answered.size(); ++i)
    EXPECT_EQ(rows_of(weave.answered[i]), rows_of(yarncalc.answered[i])) << "answer " << i;
  // Ties the final screen to the expected transcript as well, since comparing the two programs
  // with each other would miss a mistake they share.
  EXPECT_EQ(rows_of(weave.answered.back()),
            rows_from(screen_without_overshot(), screen_without_overshot().size() - 25, 25));
}

}  // namespace
}  // namespace volan::estimate
