#include "analysis/trevalst.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/entry.h"
#include "analysis/fixtures_test.h"
#include "console/testing/scripted.h"
#include "suite/closing.h"

namespace volan::analysis {
namespace {

using namespace fixtures;
using Rows = std::vector<std::string>;

const std::string second_instruction =
    "USE NUMERAL 1 FOR THOSE THREADS THAT CROSS OVER A WARP THREAD AND NUMERAL 0 FOR THOSE THAT "
    "DO NOT";

// The printer bytes of one grid line: each cell a number item and a
// backspace, then a blank.
std::string printed(const std::string& cells) {
  std::string out;
  for (char c : cells) out += std::string(" ") + c + " \b";
  return out + " \r\n";
}

// Where the print head leaves each character on paper: a backspace moves
// it back one column, and a blank printed over a character leaves it.
std::vector<std::string> paper(const std::string& bytes) {
  std::vector<std::string> lines{""};
  size_t column = 0;
  for (char b : bytes) {
    if (b == '\n') {
      lines.push_back("");
    } else if (b == '\r') {
      column = 0;
    } else if (b == '\b') {
      if (column > 0) --column;
    } else if (b != 27) {
      std::string& line = lines.back();
      if (line.size() <= column) line.resize(column + 1, ' ');
      if (b != ' ') line[column] = b;
      ++column;
    }
  }
  return lines;
}

const std::string bold_on =
    "\x1b"
    "E"
    "\x1b"
    "G"
    "\r\n";
const std::string bold_off =
    "\x1b"
    "F"
    "\x1b"
    "H"
    "\r\n";

TEST(Trevalst, WorkedExamplePrintsTheDerivedTieUp) {
  ScriptRun run = run_script(run_trevalst, (typed(4, 5, worked_rows) + Lines{"0"}));
  const std::string expected =
      "NUMBER OF ROWS =  4 \r\n"
      "NUMBER OF COLUMNS =  5 \r\n"
      "DRAWDOWN\r\n"
      "\x1b"
      "E"
      "\x1b"
      "G"
      "\r\n"
      " 1 \b 0 \b 1 \b 0 \b 1 \b \r\n"
      " 0 \b 1 \b 1 \b 1 \b 0 \b \r\n"
      " 1 \b 1 \b 0 \b 1 \b 1 \b \r\n"
      " 1 \b 0 \b 1 \b 0 \b 1 \b \r\n"
      "\r\n\r\n"
      "\x1b"
      "F"
      "\x1b"
      "H"
      "\r\n"
      "THREADING\r\n"
      " 0 \b 0 \b 1 \b 0 \b 0 \b \r\n"
      " 0 \b 1 \b 0 \b 1 \b 0 \b \r\n"
      " 1 \b 0 \b 0 \b 0 \b 1 \b \r\n"
      "\r\n\r\n"
      "TIE-UP\r\n"
      " 1 \b 1 \b 0 \b \r\n"
      " 0 \b 1 \b 1 \b \r\n"
      " 1 \b 0 \b 1 \b \r\n"
      "\r\n\r\n"
      "TREADLING\r\n"
      " 1 \b 0 \b 0 \b \r\n"
      " 0 \b 1 \b 0 \b \r\n"
      " 0 \b 0 \b 1 \b \r\n"
      " 1 \b 0 \b 0 \b \r\n"
      "\r\n\r\n"
      // The closing choice's two empty lines.
      "\r\n\r\n";
  EXPECT_EQ(run.printer, expected);
  EXPECT_TRUE(run.switched_to("VOLAN"));
  // On paper the digits stand in every second column from column 2, and
  // the line spans 11 columns.
  EXPECT_EQ(paper(run.printer)[4], " 1 0 1 0 1 ");
}

TEST(Trevalst, ScreenShowsTheDialogueAndNothingOfTheListing) {
  ScriptRun run = run_script(run_trevalst, (typed(4, 5, worked_rows) + Lines{"0"}));
  EXPECT_EQ(rows_of(run.frames.at(0))[0], "NUMBER OF ROWS = ?");
  Rows expected{"NUMBER OF ROWS = ? 4",
                "NUMBER OF COLUMNS = ? 5",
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
                suite::closing_text,
                "MENU? 0",
                "",
                "",
                "",
                "",
                "",
                "",
                "",
                "",
                ""};
  EXPECT_EQ(rows_of(run.answered.back()), expected);
  EXPECT_EQ(run.rows(), Rows(25, ""));  // cleared
}

TEST(Trevalst, OnlyZerosPrintTheTieUpAsZero) {
  ScriptRun run = run_script(run_trevalst, (typed(2, 3, {"000", "000"}) + Lines{"0"}));
  std::string expected = "NUMBER OF ROWS =  2 \r\nNUMBER OF COLUMNS =  3 \r\nDRAWDOWN\r\n" +
                         bold_on + printed("000") + printed("000") + "\r\n\r\n" + bold_off +
                         "THREADING\r\n" + printed("111") + "\r\n\r\n" +  //
                         "TIE-UP\r\n" + printed("0") + "\r\n\r\n" +       //
                         "TREADLING\r\n" + printed("1") + printed("1") + "\r\n\r\n" + "\r\n\r\n";
  EXPECT_EQ(run.printer, expected);
}

TEST(Trevalst, RowsLongerAndShorterThanTheColumnCount) {
  // Extra characters are ignored; a short row and an empty one end in 0s;
  // any character but "1" is a 0.
  ScriptRun run = run_script(run_trevalst, (typed(4, 4, {"11001", "1", "", "1x11"}) + Lines{"0"}));
  std::string drawdown = bold_on + printed("1100") + printed("1000") + printed("0000") +
                         printed("1011") + "\r\n\r\n" + bold_off;
  EXPECT_NE(run.printer.find("DRAWDOWN\r\n" + drawdown + "THREADING"), std::string::npos)
      << run.printer;
}

TEST(Trevalst, RepeatAsksTheCountsOnTheFirstRowAndInheritsNothing) {
  ScriptRun run = run_script(run_trevalst, ((typed(2, 3, {"111", "111"}) + Lines{"1"}) +
                                            (typed(2, 3, {"1", ""}) + Lines{"0"})));
  // The counts, two rows and the closing answer, then the second run.
  Rows restart = rows_of(run.frames.at(5));
  EXPECT_EQ(restart[0], "NUMBER OF ROWS = ?");
  std::string first = "NUMBER OF ROWS =  2 \r\nNUMBER OF COLUMNS =  3 \r\nDRAWDOWN\r\n" + bold_on +
                      printed("111") + printed("111") + "\r\n\r\n" + bold_off + "THREADING\r\n" +
                      printed("111") + "\r\n\r\n" + "TIE-UP\r\n" + printed("1") + "\r\n\r\n" +
                      "TREADLING\r\n" + printed("1") + printed("1") + "\r\n\r\n";
  std::string second = "NUMBER OF ROWS =  2 \r\nNUMBER OF COLUMNS =  3 \r\nDRAWDOWN\r\n" + bold_on +
                       printed("100") + printed("000") + "\r\n\r\n" + bold_off + "THREADING\r\n" +
                       printed("011") + printed("100") + "\r\n\r\n" + "TIE-UP\r\n" + printed("00") +
                       printed("10") + "\r\n\r\n" + "TREADLING\r\n" + printed("10") +
                       printed("01") + "\r\n\r\n";
  // The closing choice's two empty printer lines come before the restart.
  EXPECT_EQ(run.printer, first + "\r\n\r\n" + second + "\r\n\r\n");
  EXPECT_TRUE(run.switched_to("VOLAN"));
}

TEST(Trevalst, AnyAnswerButOneReturnsToTheMenuAfterTheTwoPrinterLines) {
  for (const char* answer : {"0", "2", "1.5"}) {
    ScriptRun run = run_script(run_trevalst, (typed(1, 1, {"1"}) + Lines{answer}));
    EXPECT_TRUE(run.switched_to("VOLAN")) << answer;
    EXPECT_EQ(run.rows(), Rows(25, "")) << answer;
    // The treadling line, its carriage return, then the two empty lines.
    const std::string end = " 1 \b \r\n\r\n\r\n\r\n\r\n";
    ASSERT_GE(run.printer.size(), end.size());
    EXPECT_EQ(run.printer.substr(run.printer.size() - end.size()), end) << answer;
  }
}

}  // namespace
}  // namespace volan::analysis
