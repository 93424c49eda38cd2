#include "suite/closing.h"

#include <gtest/gtest.h>

#include "console/testing/scripted.h"

namespace volan::suite {
namespace {

// A program that prints one line on both devices, then closes.
Program with_closing(const ClosingVariant& variant, int* runs) {
  return [variant, runs](Console& con) {
    for (;;) {
      ++*runs;
      con.print_items({"RUN"});
      con.printer_items({"RUN"});
      closing_choice(con, variant);
    }
  };
}

TEST(ClosingChoice, OneRepeatsAnyOtherNumberReturnsToTheMenu) {
  struct Case {
    const char* typed;
    int runs;
  } cases[] = {{"2", 1}, {"0", 1}, {"1.5", 1}, {"1.0", 2}};
  for (const Case& c : cases) {
    int runs = 0;
    std::vector<std::string> lines{c.typed};
    if (c.runs == 2) lines.push_back("0");
    ScriptRun run = run_script(with_closing(ClosingVariant{}, &runs), lines);
    EXPECT_EQ(runs, c.runs) << c.typed;
    EXPECT_TRUE(run.switched_to("VOLAN"));
  }
}

TEST(ClosingChoice, ScreenBeforeTheAnswer) {
  int runs = 0;
  ScriptRun run = run_script(with_closing(ClosingVariant{}, &runs), {"0"});
  std::vector<std::string> rows = rows_of(run.answered.back());
  EXPECT_EQ(rows[0], "RUN");
  EXPECT_EQ(rows[1], "");
  EXPECT_EQ(rows[3], "");
  EXPECT_EQ(rows[4],
            "ENTER NUMERAL 1 TO REPEAT THIS PROGRAM; ENTER ANY OTHER NUMERAL TO RETURN TO");
  EXPECT_EQ(rows[5], "MENU? 0");
  // Cleared after the answer.
  EXPECT_EQ(run.rows()[0], "");
}

TEST(ClosingChoice, PrinterLinesComeBeforeTheRestartAndTheSwitch) {
  ClosingVariant variant;
  variant.printer_lines = true;
  int runs = 0;
  ScriptRun run = run_script(with_closing(variant, &runs), {"1", "0"});
  EXPECT_EQ(run.printer, "RUN\r\n\r\n\r\nRUN\r\n\r\n\r\n");
}

TEST(ClosingChoice, VariantWithoutClearingOrEmptyLines) {
  ClosingVariant variant;
  variant.lines_before = 0;
  variant.clear = false;
  int runs = 0;
  ScriptRun run = run_script(with_closing(variant, &runs), {"0"});
  EXPECT_EQ(run.rows()[0], "RUN");
  EXPECT_EQ(run.rows()[1], closing_text);
  EXPECT_EQ(run.rows()[2], "MENU? 0");
  EXPECT_EQ(run.printer, "RUN\r\n");
}

}  // namespace
}  // namespace volan::suite
