#include "lesson/ddlesson.h"

#include <gtest/gtest.h>

#include "console/testing/scripted.h"

namespace volan::lesson {
namespace {

// What the weaver types in one run of the lesson.
struct Answers {
  std::vector<std::string> threading{"1", "2", "3", "4", "3", "2", "1", "4", "1", "2",
                                     "3", "4", "3", "2", "1", "4", "1", "2", "3", "4"};
  std::vector<std::string> tie_up{"1,2", "2,3", "3,4", "1,4", "1,3", "2,4"};
  std::vector<std::string> treadling{"1", "2", "3", "4", "3", "2", "1",
                                     "4", "1", "2", "3", "4", "3", "2"};
};

std::vector<std::string> lines_of(const Answers& a) {
  std::vector<std::string> lines = a.threading;
  lines.insert(lines.end(), a.tie_up.begin(), a.tie_up.end());
  lines.insert(lines.end(), a.treadling.begin(), a.treadling.end());
  return lines;
}

std::vector<std::string> script(const Answers& a, const std::string& closing) {
  std::vector<std::string> lines = lines_of(a);
  lines.push_back(closing);
  return lines;
}

// The rows of the four 'ROSEPATH' treadles as the screen shows them.
const std::string rose1 = "**   ** **   ** **";
const std::string rose2 = " ** **   ** **   **";
const std::string rose3 = "  ***  *  ***  *  **";
const std::string rose4 = "*  *  ***  *  ***  *";
const std::vector<std::string> rosepath_rows = {rose1, rose2, rose3, rose4, rose3, rose2, rose1,
                                                rose4, rose1, rose2, rose3, rose4, rose3, rose2};

// Rows first..last (from 1) of a screen.
std::vector<std::string> rows_between(const Screen& screen, int first, int last) {
  std::vector<std::string> rows = rows_of(screen);
  return {rows.begin() + first - 1, rows.begin() + last};
}

// The screen as the closing answer is typed: the drawdown is rows 7 to 20.
std::vector<std::string> drawdown_rows(const ScriptRun& run) {
  return rows_between(run.answered.back(), 7, 20);
}

TEST(Lesson, RosepathExampleScreenAtTheClosingChoice) {
  ScriptRun run = run_script(run_ddlesson, script(Answers{}, "0"));
  ASSERT_EQ(run.answered.size(), 41u);
  std::vector<std::string> expected = {
      "? 4",
      "FOR WEFT # 13  TREADLE #",
      "? 3",
      "FOR WEFT # 14  TREADLE #",
      "? 2",
      "",
      rose1,
      rose2,
      rose3,
      rose4,
      rose3,
      rose2,
      rose1,
      rose4,
      rose1,
      rose2,
      rose3,
      rose4,
      rose3,
      rose2,
      "",
      "",
      "NOW, TRY THIS PROGRAM WITH YOUR OWN NUMBERS! ENTER NUMERAL 1 TO CONTINUE,",
      "OR ENTER ANY OTHER NUMERAL TO RETURN TO",
      "MENU? 0",
  };
  EXPECT_EQ(rows_of(run.answered.back()), expected);
  // Back to the menu without clearing: the drawdown is still there, one row up.
  EXPECT_TRUE(run.switched_to("VOLAN"));
  EXPECT_EQ(run.rows(6, 19), rosepath_rows);
}

TEST(Lesson, ThreadingInstructionsWrapOnTheScreen) {
  ScriptRun run = run_script(run_ddlesson, script(Answers{}, "0"));
  std::vector<std::string> expected = {
      "TYPE THE THREADING ORDER FOR",
      "  20 WARP THREADS AND",
      "  4 HARNESSES",
      "(FOR EXAMPLE, IF YOU WANT TO DISPLAY THE PATTERN CALLED 'ROSEPATH', ENTER THE",
      "FOLLOWING SEQUENCE OF 4 NUMBERS, ONE-AT-A-TIME AND WHEN REQUESTED,",
      "1,2,3,4,3,2,1,4 REPEATED FOR A TOTAL OF 2O WARP THREADS)",
      "",
      "THREAD # 1  TO HARNESS #",
      "?",
  };
  expected.resize(screen_rows);
  EXPECT_EQ(rows_of(run.frames.at(0)), expected);
  // The answer is typed after "? " on the row below the question.
  EXPECT_EQ(run.frames.at(0).row, 8);
  EXPECT_EQ(run.frames.at(0).column, 2);
}

TEST(Lesson, TieUpInstructionsWrapOnTheScreen) {
  ScriptRun run = run_script(run_ddlesson, script(Answers{}, "0"));
  std::vector<std::string> expected = {
      "THREAD # 20  TO HARNESS #",
      "? 4",
      "",
      "TYPE THE TIE-UP ORDER FOR",
      "  6 TREADLES AND",
      "  2 SHAFTS PER TREADLE",
      "(FOR THE 'ROSEPATH' EXAMPLE, ENTER THE FOLLOWING SEQUENCE OF 6 NUMBERS, IN PAIRS",
      " AND WHEN REQUESTED, 1,2 2,3 3,4 1,4 1,3 2,4; INCLUDE THE COMMA IN EACH PAIR)",
      "",
      "TREADLE # 1  TO HARNESSES #'S",
      "?",
  };
  EXPECT_EQ(rows_between(run.frames.at(20), 15, 25), expected);
  EXPECT_EQ(rows_between(run.answered.at(25), 24, 25),
            (std::vector<std::string>{"TREADLE # 6  TO HARNESSES #'S", "? 2,4"}));
}

TEST(Lesson, TreadlingInstructionsWrapOnTheScreen) {
  ScriptRun run = run_script(run_ddlesson, script(Answers{}, "0"));
  std::vector<std::string> expected = {
      "TREADLE # 6  TO HARNESSES #'S",
      "? 2,4",
      "",
      "TYPE THE TREADLING ORDER FOR",
      "  14 WEFT THREADS",
      "(FOR THE 'ROSEPATH' EXAMPLE, ENTER THE FOLLOWING SEQUENCE OF 4 NUMBERS,",
      "ONE-AT-A-TIME AND WHEN REQUESTED, 1,2,3,4,3,2,1,4, REPEATED FOR A TOTAL OF 14",
      "WEFT THREADS;",
      "TREADLES #5 & #6 ARE USED FOR 'TABBY' AND ARE NOT NORMALLY USED IN DRAWDOWNS)",
      "",
      "FOR WEFT # 1  TREADLE #",
      "?",
  };
  EXPECT_EQ(rows_between(run.frames.at(26), 14, 25), expected);
  // The example's last row keeps its trailing blank after the semicolon.
  const Screen& s = run.frames.at(26);
  EXPECT_EQ(s.char_at(20, 13), ' ');
  EXPECT_EQ(s.char_at(20, 12), ';');
}

TEST(Lesson, TieUpLineWithoutTwoNumbersIsAskedAgain) {
  for (const char* bad : {"1", "1,2,3", "", "1,X"}) {
    Answers a;
    std::vector<std::string> lines = lines_of(a);
    lines.insert(lines.begin() + 20, bad);  // the first answer for treadle 1
    lines.push_back("0");
    ScriptRun run = run_script(run_ddlesson, lines);
    EXPECT_EQ(run.lines_read, 42u) << bad;
    ASSERT_EQ(run.answered.size(), 42u) << bad;
    // The retry's screen: question, rejected line, message, "? " again.
    std::vector<std::string> retry = rows_between(run.answered.at(21), 22, 25);
    EXPECT_EQ(retry[0], "TREADLE # 1  TO HARNESSES #'S") << bad;
    std::string echo = std::string("? ") + bad;
    while (echo.back() == ' ') echo.pop_back();  // rows drop trailing blanks
    EXPECT_EQ(retry[1], echo) << bad;
    EXPECT_FALSE(retry[2].empty()) << bad;
    EXPECT_NE(retry[2][0], '?') << bad;
    EXPECT_EQ(retry[3], "? 1,2") << bad;
    EXPECT_EQ(drawdown_rows(run), rosepath_rows) << bad;
  }
}

TEST(Lesson, ThreePointZeroMatchesThree) {
  Answers a;
  for (std::string& h : a.threading)
    if (h == "3") h = "3.0";
  a.tie_up = {"1,2.0", "2,3", "3.0,4", "1,4.00", "1,3", "2,4"};
  for (std::string& t : a.treadling)
    if (t == "3") t = "3.0";
  ScriptRun run = run_script(run_ddlesson, script(a, "0"));
  EXPECT_EQ(drawdown_rows(run), rosepath_rows);
}

// Treadles 0 and 7 to 20 were never typed, so both their harnesses are 0; a
// number beyond the tie-up table selects no tie-up, the same way. The tabby
// treadles 5 and 6 weave like any other. Threads 3 and 17 are on harness 0.
TEST(Lesson, TreadlesWithoutTieUpAndTabbyTreadles) {
  Answers a;
  a.threading[2] = "0";
  a.threading[16] = "0";
  a.treadling = {"0", "7", "25", "5", "6", "20", "2.5", "-1", "1", "1", "1", "1", "1", "1"};
  ScriptRun run = run_script(run_ddlesson, script(a, "0"));
  const std::string zero = "  *             *";
  const std::string tabby1 = "*   * * * * * *   *";   // harnesses 1 and 3
  const std::string tabby2 = " * * * * * * * * * *";  // harnesses 2 and 4
  const std::string first = "**   ** **   **  *";     // harnesses 1 and 2
  const std::vector<std::string> expected = {zero, zero,  zero,  tabby1, tabby2, zero,  zero,
                                             zero, first, first, first,  first,  first, first};
  EXPECT_EQ(drawdown_rows(run), expected);
}

// A harness tied to none of the treadles used, and a treadle with both
// harnesses the same.
TEST(Lesson, UnusedHarnessAndATreadleOnOneHarness) {
  Answers a;
  a.threading[0] = "5";  // thread 1: on harness 5, which no treadle lifts
  a.tie_up[1] = "3,3";   // treadle 2 lifts harness 3 alone
  a.treadling = {"1", "2", "3", "4", "1", "2", "3", "4", "1", "2", "3", "4", "5", "6"};
  ScriptRun run = run_script(run_ddlesson, script(a, "0"));
  const std::string r1 = " *   ** **   ** **";
  const std::string r2 = "  * *     * *     *";
  const std::string r3 = "  ***  *  ***  *  **";
  const std::string r4 = "   *  ***  *  ***  *";
  const std::string r5 = "  * * * * * * * * *";
  const std::string r6 = " * * * * * * * * * *";
  const std::vector<std::string> expected = {r1, r2, r3, r4, r1, r2, r3,
                                             r4, r1, r2, r3, r4, r5, r6};
  EXPECT_EQ(drawdown_rows(run), expected);
}

TEST(Lesson, OneStartsAgainOnAClearedScreenWithNewNumbers) {
  Answers second;
  second.tie_up = {"4,4", "2,3", "3,4", "1,4", "1,3", "2,4"};
  second.treadling = std::vector<std::string>(14, "1");
  std::vector<std::string> lines = script(Answers{}, "1");
  std::vector<std::string> more = script(second, "2");
  lines.insert(lines.end(), more.begin(), more.end());
  ScriptRun run = run_script(run_ddlesson, lines);
  ASSERT_EQ(run.answered.size(), 82u);
  EXPECT_TRUE(run.switched_to("VOLAN"));
  // The second run begins as the first did: cleared, every question again.
  EXPECT_EQ(rows_of(run.frames.at(41)), rows_of(run.frames.at(0)));
  // Its drawdown comes from the numbers typed the second time.
  EXPECT_EQ(drawdown_rows(run), std::vector<std::string>(14, "   *   *   *   *   *"));
}

TEST(Lesson, AnyNumberButOneReturnsToTheMenu) {
  for (const char* typed : {"0", "2", "1.5"}) {
    ScriptRun run = run_script(run_ddlesson, script(Answers{}, typed));
    EXPECT_TRUE(run.switched_to("VOLAN")) << typed;
    EXPECT_EQ(run.lines_read, 41u) << typed;
  }
}

}  // namespace
}  // namespace volan::lesson
