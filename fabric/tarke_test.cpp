/*
 * Plays scripted lines through the whole dialogue and compares the resulting screens row by row. A
 * script usually holds the pattern rows, an empty line to end them and an answer to the menu
 * question. Expected screens are put together from the shared instructions and the rows that
 * follow, then padded with blanks to 25 rows where the dialogue leaves the screen partly unused.
 */
#include "fabric/tarke.h"

#include <gtest/gtest.h>

#include "console/testing/scripted.h"
#include "suite/closing.h"

namespace volan::fabric {
namespace {

using Rows = std::vector<std::string>;

// Nine rows, counting the blank one printed last; the first prompt therefore lands on row index 9.
const Rows instructions{
    "ENTER PATTERN TO ANALYZE:",
    " START FROM BOTTOM OF CLOTH.",
    " ENTER PATTERN LINE FROM LEFT TO RIGHT.",
    "  FOLLOWING '?' ENTER EACH LINE BY",
    "  USING '1' FOR WARP THREAD, AND",
    "  USING '2' FOR WEFT THREAD.",
    "  PRESS 'RETURN' TO END EACH LINE.",
    "  PRESS 'RETURN' TWICE AFTER LAST LINE.",
    "",
};

Rows joined(std::initializer_list<Rows> parts) {
  Rows all;
  for (const Rows& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The screen rows a long line takes, trailing blanks dropped as rows() does.
Rows wrapped(const std::string& line) {
  Rows out;
  for (size_t at = 0; at < line.size(); at += 80) {
    std::string part = line.substr(at, 80);
    // For a part that is all blanks the search gives npos, and npos + 1 wraps to 0, so the whole
    // part is erased and an empty row remains.
    part.erase(part.find_last_not_of(' ') + 1);
    out.push_back(part);
  }
  return out;
}

TEST(Tarke, InstructionsThenTheFirstRowPrompt) {
  // With nothing typed, the first frame is the screen waiting at the first prompt.
  ScriptRun run = run_script(run_tarke, {});
  ASSERT_FALSE(run.frames.empty());
  Rows rows = rows_of(run.frames.front());
  EXPECT_EQ(Rows(rows.begin(), rows.begin() + 9), instructions);
  EXPECT_EQ(rows[9], "?");
  EXPECT_EQ(run.frames.front().row, 9);
  // The comparison above sees only "?" because trailing blanks are dropped; column 2 shows that a
  // blank follows it.
  EXPECT_EQ(run.frames.front().column, 2);
}

TEST(Tarke, WorkedExampleScreen) {
  ScriptRun run = run_script(run_tarke, {"1212", "2121", "1212", "", "0"});
  EXPECT_TRUE(run.switched_to("VOLAN"));
  // Nine instruction rows and these sixteen fill the 25-row screen exactly. Above the divider the
  // last row typed comes first; below it harness 2 stands over harness 1.
  Rows expected = joined({instructions,
                          {
                              "? 1212",
                              "? 2121",
                              "? 1212",
                              "?",
                              "",
                              "",
                              " 2 HARNESSES AND 2 TREADLES REQUIRED",
                              "",
                              "X X :X",
                              " X X: X",
                              "X X :X",
                              "----+--",
                              "X X :O",
                              " X X: O",
                              suite::closing_text,
                              "MENU? 0",
                          }});
  EXPECT_EQ(rows_of(run.answered.back()), expected);
  // The screen is not cleared after the answer: it only moved up one row.
  EXPECT_EQ(run.rows()[23], "MENU? 0");
}

TEST(Tarke, EmptyFirstRowGivesAnEmptyAnalysis) {
  ScriptRun run = run_script(run_tarke, {"", "0"});
  EXPECT_TRUE(run.switched_to("VOLAN"));
  // With no columns and no treadles the divider shrinks to its "+" alone, and no pattern or
  // threading lines surround it.
  Rows expected = joined({instructions,
                          {"?", "", "", " 0 HARNESSES AND 0 TREADLES REQUIRED", "", "+",
                           suite::closing_text, "MENU? 0"}});
  expected.resize(25);
  EXPECT_EQ(rows_of(run.answered.back()), expected);
}

TEST(Tarke, OneRestartsAtTheInstructionsWithFreshTables) {
  // The first pattern needs two treadles and the second only one, so a table kept from the first
  // round would show in the count, the divider or the tie-up.
  ScriptRun run = run_script(run_tarke, {"1212", "2121", "1212", "", "1", "12", "", "0"});
  EXPECT_TRUE(run.switched_to("VOLAN"));
  Rows expected = joined({instructions,
                          {"? 12", "?", "", "", " 2 HARNESSES AND 1 TREADLES REQUIRED", "", "X :X",
                           "--+-", "X :O", " X:", suite::closing_text, "MENU? 0"}});
  expected.resize(25);
  EXPECT_EQ(rows_of(run.answered.back()), expected);
}

TEST(Tarke, OtherNumbersReturnToTheMenu) {
  // 1.5 is here to show that the answer is not cut down to 1, which would restart the program.
  for (const char* typed : {"0", "2", "1.5"}) {
    ScriptRun run = run_script(run_tarke, {"12", "", typed});
    EXPECT_TRUE(run.switched_to("VOLAN")) << typed;
    // One row, the empty line and the answer: the menu question is asked once.
    EXPECT_EQ(run.lines_read, 3u) << typed;
  }
}

// Entry ends after the 80th row with no further prompt, and the 80th row,
// unlike every row below it, makes a third treadle.
TEST(Tarke, EightyRowsWithoutAnEmptyOne) {
  Rows typed;
  for (int r = 1; r <= 79; ++r) typed.push_back(r % 2 ? "12" : "21");
  typed.push_back("11");
  typed.push_back("0");
  ScriptRun run = run_script(run_tarke, typed);
  EXPECT_TRUE(run.switched_to("VOLAN"));
  // Eighty rows and the menu answer; an extra prompt after the 80th row would have taken the "0"
  // as a pattern line.
  EXPECT_EQ(run.lines_read, 81u);
  Rows rows = rows_of(run.answered.back());
  // Only rows 4 to 1 of the pattern are still on the screen. Row 80 has scrolled away, but its
  // treadle shows in the three dashes right of the "+" and in the last tie-up column, where "11"
  // raises both harnesses.
  EXPECT_EQ(Rows(rows.begin() + 16, rows.end()), (Rows{
                                                     " X: X",
                                                     "X :X",
                                                     " X: X",
                                                     "X :X",
                                                     "--+---",
                                                     "X :O O",
                                                     " X: OO",
                                                     suite::closing_text,
                                                     "MENU? 0",
                                                 }));
}

// A pattern wider than the screen: every line runs on over the next screen row.
TEST(Tarke, RowsWiderThanTheScreenAreListedInFull) {
  std::string row, odd, even;
  // A hundred columns, two for each pass. odd serves as both the pattern line and harness 2's
  // threading, even as harness 1's threading.
  for (int i = 0; i < 50; ++i) row += "12", odd += "X ", even += " X";
  ScriptRun run = run_script(run_tarke, {row, "", "0"});
  EXPECT_TRUE(run.switched_to("VOLAN"));
  // Each listed line is 102 characters and takes two screen rows, 80 and 22, so the four of them
  // fill eight.
  Rows expected = joined({{" 2 HARNESSES AND 1 TREADLES REQUIRED", ""},
                          wrapped(odd + ":X"),
                          wrapped(std::string(100, '-') + "+-"),
                          wrapped(odd + ":O"),
                          wrapped(even + ": "),
                          {suite::closing_text, "MENU? 0"}});
  Rows rows = rows_of(run.answered.back());
  // Compared from the bottom up, because the wrapped input and listing come to 26 rows and push
  // the first one off the screen.
  EXPECT_EQ(Rows(rows.end() - expected.size(), rows.end()), expected);
}

}  // namespace
}  // namespace volan::fabric
