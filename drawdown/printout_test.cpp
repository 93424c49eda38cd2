/*
 * Compares the drawdown lines, the counts line and the cleaned text with strings worked out by
 * hand from the small twill.
 */
#include "drawdown/printout.h"

#include <gtest/gtest.h>

#include "drawdown/draft_fixtures_test.h"

namespace volan::drawdown {
namespace {

TEST(Printout, OneLinePerPickWithNoBlanksAtTheEnd) {
  draft::Draft d = twill();
  d.picks.push_back(0);  // a pick that lifts nothing: all weft
  // Mask 8 is treadle 4, which raises harnesses 4 and 1: threads 4, 1 and 5 are up, giving "X
  // XX".
  d.picks.push_back(8);
  EXPECT_EQ(drawdown_lines(d, 0, 100), (std::vector<std::string>{
                                           "XX  XX",
                                           " XX  X",
                                           "  XX",
                                           "",
                                           "X  XX",
                                       }));
  // A band of the picks, clipped at the last.
  EXPECT_EQ(drawdown_lines(d, 3, 10), (std::vector<std::string>{"", "X  XX"}));
}

TEST(Printout, CountsLine) {
  draft::Draft d = twill();
  EXPECT_EQ(counts_line(d), "6 THREADS, 3 PICKS, 4 HARNESSES, 4 TREADLES");
  d = straight_draft(1, 1);
  d.harnesses = 1;
  // Without treadles the draft counts as a liftplan, and the line says so in place of a treadle
  // count.
  d.treadles = 0;
  EXPECT_EQ(counts_line(d), "1 THREAD, 1 PICK, 1 HARNESS, LIFTPLAN");
}

TEST(Printout, TextFromOutsideCannotCommandThePrinter) {
  // The literal is split after \x1b because a hex escape takes in all hex digits that follow, and
  // E is one.
  EXPECT_EQ(printable("ROSE\x1b"
                      "E\r\nPATH\x7f\x01"),
            "ROSE?E??PATH??");
  // Bytes above 127 are letters here and pass unchanged.
  EXPECT_EQ(printable("Dornik 4/4 \xe9t\xe9"), "Dornik 4/4 \xe9t\xe9");
}

}  // namespace
}  // namespace volan::drawdown
