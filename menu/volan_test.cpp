#include "menu/volan.h"

#include <gtest/gtest.h>

#include "console/testing/scripted.h"

namespace volan::menu {
namespace {

TEST(Menu, ScreenAfterStart) {
  ScriptRun run = run_script(run_volan, {"12"});
  ASSERT_FALSE(run.frames.empty());
  std::vector<std::string> rows = rows_of(run.frames.front());
  std::vector<std::string> expected = {
      "                   WEAVING MENU",
      "                   ~~~~~~~~~~~~",
      "",
      "",
      "1. MATERIALS COST ESTIMATING-----SCREEN ONLY",
      "2. MATERIALS COST ESTIMATING-----SCREEN + PRINTER",
      "3. TREVANS' FABRIC ANALYSIS FOR TIE-UP AND TREADLING-----SCREEN ONLY",
      "4. TREVANS' FABRIC ANALYSIS FOR TIE-UP AND TREADLING-----PRINTER ONLY",
      "5. DALWICK'S *TIDYDRAW* DRAWDOWN PROGRAM",
      "6. PELLOW/AMBERLY DUOWEFT PATTERN DESIGN-----COLOR",
      "7. RECALL SAVED DUOWEFT DESIGNS",
      "8. FARRISH'S LETTERDR",
      "9. BASIC PROGRAMMING TUTORIAL FOR PATTERNS---WENTLOW",
      "10. FABRIC ANALYSIS PROGRAM---ALBIN TARKE",
      "11. A DRAFT-BLENDER---DERVAN WENTLOW",
      "12. EXIT TO MAIN MENU AND DOS",
      "",
      "",
      "",
      "ENTER YOUR SELECTED NUMBER?",
      "",
      "",
      "",
      "",
      ""};
  EXPECT_EQ(rows, expected);
  // The cursor waits after "? " on row 20.
  EXPECT_EQ(run.frames.front().row, 19);
  EXPECT_EQ(run.frames.front().column, 28);
}

TEST(Menu, ChoicesSwitchByName) {
  struct Case {
    const char* typed;
    const char* program;
  } cases[] = {
      {"1", "WEAVE"},      {"2", "YARNCALC"}, {"3", "TREVANS"}, {"3.0", "TREVANS"},
      {" 4 ", "TREVALST"}, {"5", "DALWICK"},  {"6", "DUOWEFT"}, {"7", "DUOSHOW"},
      {"8", "LETTERDR"},   {"9", "DDLESSON"}, {"10", "TARKE"},  {"1E1", "TARKE"},
  };
  for (const Case& c : cases) {
    ScriptRun run = run_script(run_volan, {c.typed});
    EXPECT_TRUE(run.switched_to(c.program)) << c.typed << " went to " << run.exit.program;
  }
}

TEST(Menu, OtherNumbersEndWithoutAMessage) {
  for (const char* typed : {"12", "12.5", "99", "13", "0", "-1", "-2", "1.5", "2.5"}) {
    ScriptRun run = run_script(run_volan, {typed});
    EXPECT_EQ(run.exit.kind, ProgramExit::ended) << typed;
    EXPECT_EQ(run.lines_read, 1u) << typed;
    // Nothing after the answer's row.
    EXPECT_EQ(run.rows()[20], "") << typed;
    EXPECT_EQ(run.rows()[19], std::string("ENTER YOUR SELECTED NUMBER? ") + typed);
  }
}

TEST(Menu, NotANumberIsAskedAgain) {
  ScriptRun run = run_script(run_volan, {"abc", "", "2"});
  EXPECT_TRUE(run.switched_to("YARNCALC"));
  EXPECT_EQ(run.lines_read, 3u);
}

TEST(Menu, AbsentProgramSaysSoAndReturnsToTheMenu) {
  ScriptOptions options;
  options.missing_programs = {"BLENDER"};
  ScriptRun run = run_script(run_volan, {"11", ""}, options);
  EXPECT_TRUE(run.switched_to("VOLAN"));
  EXPECT_EQ(run.rows()[20], "THE PROGRAM BLENDER IS NOT INSTALLED. PRESS RETURN FOR THE MENU");
}

TEST(Menu, KeepsColoursAndEndsQuietlyOnClosedInput) {
  ScriptOptions options;
  options.screen.attribute = 0x1E;
  ScriptRun run = run_script(run_volan, {}, options);
  EXPECT_EQ(run.exit.kind, ProgramExit::input_closed);
  EXPECT_EQ(run.screen.attr_at(4, 0), 0x1E);
}

}  // namespace
}  // namespace volan::menu
