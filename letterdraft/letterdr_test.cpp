#include "letterdraft/letterdr.h"

#include <gtest/gtest.h>

#include "console/testing/scripted.h"
#include "suite/closing.h"

namespace volan::letterdraft {
namespace {

const std::string prompt_text = "ENTER NAME IN CAPS WITH NO SPACES";

std::string times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

template <typename T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// What 25 rows show after these lines were written from the top of a clear
// screen: the last 25 of them, or all of them with empty rows below.
std::vector<std::string> last_rows(const std::vector<std::string>& lines) {
  std::vector<std::string> rows;
  size_t from = lines.size() > 25 ? lines.size() - 25 : 0;
  for (size_t i = from; i < lines.size(); ++i) rows.push_back(trimmed(lines[i]));
  rows.resize(25);
  return rows;
}

struct Example {
  std::string name;
  // Shown after "K$= ", the four "T$= " and "H$= ".
  std::string digits, first_pass, second_pass, joined, threading, lifts;
  std::vector<std::string> rows;  // the drawdown, as the printer gets each row
};

// The screen as the closing question is answered with 0: the whole run, from
// the entry to "MENU? 0", scrolled up when it is longer than the screen.
std::vector<std::string> screen_at_closing(const Example& e, const std::vector<std::string>& rows) {
  std::vector<std::string> lines = {prompt_text,
                                    "",
                                    "? " + e.name,
                                    "N$= " + e.name,
                                    "K$= " + e.digits,
                                    "T$= " + e.first_pass,
                                    "T$= " + e.second_pass,
                                    "T$= " + e.joined,
                                    "T$= " + e.threading,
                                    "H$= " + e.lifts};
  return last_rows(lines + rows +
                   std::vector<std::string>{"", "", "", suite::closing_text, "MENU? 0"});
}

std::string printout(const Example& e) {
  std::string bytes = "N$=" + e.name + "\r\nT$=" + e.threading + "\r\nH$=" + e.lifts + "\r\n";
  for (const std::string& row : e.rows) bytes += row + "\r\n";
  return bytes;
}

std::vector<Example> worked_examples() {
  const std::string ac_12 = "XX XXX XXX X", ac_23 = " XXX XXX XXX";
  const std::vector<std::string> ac_rows = {ac_12, ac_23, ac_23, ac_12, ac_12, ac_23,
                                            ac_23, ac_12, ac_12, ac_23, ac_23};
  const std::string ac_lifts = "1223231212232312122323";

  const std::string agga_12 = times("XX   XXX", 3), agga_23 = times(" XX XX X", 3),
                    agga_34 = times("  XXX   ", 3);
  const std::vector<std::string> agga_repeat = {agga_12, agga_23, agga_34, agga_34,
                                                agga_23, agga_12, agga_12};
  const std::vector<std::string> agga_join = {agga_12};

  const std::string axc_12 = times("XXXX X", 3), axc_23 = times(" X XXX", 3);
  const std::vector<std::string> axc_repeat = {axc_12, axc_12, axc_12, axc_23, axc_23};
  const std::vector<std::string> axc_join = {axc_12};

  return {
      {"AC", "13", "123", "123", "1232", "123212321232", ac_lifts, ac_rows},
      {"AAA", "111", "1211", "12121", "121212", times("121212", 3), times("12", 17),
       std::vector<std::string>(17, std::string(18, 'X'))},
      {"AGGA", "1331", "123321", "1234321", "12343212", times("12343212", 3),
       times("1223343423121212", 2) + "12233434231212",
       agga_repeat + agga_join + agga_repeat + agga_join + agga_repeat},
      {"AD", "14", "14", "14", "14", "141414", "4141414141", std::vector<std::string>(5, "XXXXXX")},
      {"A", "1", "1", "1", "12", "121212", "1212121212", std::vector<std::string>(5, "XXXXXX")},
      {"", "", "", "", "", "", "", {}},
      {"AxC", "113", "1213", "12123", "121232", times("121232", 3),
       times("121212232312", 2) + "1212122323",
       axc_repeat + axc_join + axc_repeat + axc_join + axc_repeat},
      {"xAC", "13", "123", "123", "1232", "123212321232", ac_lifts, ac_rows},
  };
}

TEST(Letterdr, AsksForTheNameOnAClearScreen) {
  ScriptRun run = run_script(run_letterdr, {});
  ASSERT_EQ(run.frames.size(), 2u);
  EXPECT_EQ(rows_of(run.frames[0]), last_rows({prompt_text, "", "?"}));
  EXPECT_EQ(run.frames[0].row, 2);
  EXPECT_EQ(run.frames[0].column, 2);
  EXPECT_EQ(run.exit.kind, ProgramExit::input_closed);
  EXPECT_EQ(run.printer, "");
}

TEST(Letterdr, WorkedExamplesOnScreenAndPrinter) {
  for (const Example& e : worked_examples()) {
    SCOPED_TRACE("name " + e.name);
    ScriptRun run = run_script(run_letterdr, {e.name, "0"});
    EXPECT_EQ(run.printer, printout(e));
    ASSERT_EQ(run.answered.size(), 2u);
    EXPECT_EQ(rows_of(run.answered[1]), screen_at_closing(e, e.rows));
    EXPECT_TRUE(run.switched_to("VOLAN"));
    EXPECT_EQ(run.rows(), last_rows({}));  // cleared after the answer
  }
}

// Fourteen capitals need 84 threads, more than the 80 cells would hold: the
// whole threading and drawdown still come out, each screen row wrapping once.
TEST(Letterdr, LongNameIsDrawnInFull) {
  const std::string name(14, 'A');
  Example e{name,
            std::string(14, '1'),
            times("121", 7),
            times("12", 13) + "1",
            times("12", 14),
            times("12", 42),
            times("12", 83),
            std::vector<std::string>(83, std::string(84, 'X'))};
  ScriptRun run = run_script(run_letterdr, {name, "0"});
  EXPECT_EQ(run.printer, printout(e));
  std::vector<std::string> screen_rows;
  for (int i = 0; i < 83; ++i) {
    screen_rows.push_back(std::string(80, 'X'));
    screen_rows.push_back("XXXX");
  }
  std::vector<std::string> expected =
      last_rows(screen_rows + std::vector<std::string>{"", "", "", suite::closing_text, "MENU? 0"});
  EXPECT_EQ(rows_of(run.answered[1]), expected);
}

// A repeat starts afresh: the x at the start of the second name gets no digit
// from the D of the first, and the closing sends nothing to the printer.
TEST(Letterdr, RepeatedRunCarriesNothingOver) {
  ScriptRun first_alone = run_script(run_letterdr, {"AD", "0"});
  ScriptRun second_alone = run_script(run_letterdr, {"A", "0"});
  ScriptRun run = run_script(run_letterdr, {"AD", "1", "xA", "0"});
  EXPECT_TRUE(run.switched_to("VOLAN"));
  ASSERT_EQ(run.frames.size(), 5u);
  EXPECT_EQ(rows_of(run.frames[2]), last_rows({prompt_text, "", "?"}));
  std::vector<std::string> rows = rows_of(run.answered[3]);
  EXPECT_EQ(rows[3], "N$= xA");
  EXPECT_EQ(rows[4], "K$= 1");
  EXPECT_EQ(rows[8], "T$= 121212");
  std::string second_printout = second_alone.printer;
  second_printout.replace(0, 4, "N$=xA");
  EXPECT_EQ(run.printer, first_alone.printer + second_printout);
}

}  // namespace
}  // namespace volan::letterdraft
