/*
 * Runs tables of typed lines and of counts through the two parsing functions, checking the
 * numbers, the refusals and the wording of the messages.
 */
#include "drawdown/typed.h"

#include <gtest/gtest.h>

namespace volan::drawdown {
namespace {

TEST(TypedNumbers, WholeNumbersInRangeOrTheFieldNamed) {
  struct Case {
    const char* line;
    std::vector<int> values;
    const char* message;
  } cases[] = {
      {"1,2,3,4", {1, 2, 3, 4}, ""},
      {" 4 , 3,2 ,1 ", {4, 3, 2, 1}, ""},
      {"2.0,1E0,+3", {2, 1, 3}, ""},
      {"", {}, ""},
      {"   ", {}, ""},
      {"1,5", {}, "5 IS NOT A HARNESS NUMBER FROM 1 TO 4"},
      {"1, 2.5 ,3", {}, "2.5 IS NOT A HARNESS NUMBER FROM 1 TO 4"},
      {"0", {}, "0 IS NOT A HARNESS NUMBER FROM 1 TO 4"},
      {"-1", {}, "-1 IS NOT A HARNESS NUMBER FROM 1 TO 4"},
      {"1,A", {}, "A IS NOT A HARNESS NUMBER FROM 1 TO 4"},
      {"1E40", {}, "1E40 IS NOT A HARNESS NUMBER FROM 1 TO 4"},
      // Blanks part numbers as commas do, and a comma may end the line.
      {"1 2  3", {1, 2, 3}, ""},
      {"1, 2 ,3 4", {1, 2, 3, 4}, ""},
      {"1,2,", {1, 2}, ""},
      {"1 2 , ", {1, 2}, ""},
      {"1 5", {}, "5 IS NOT A HARNESS NUMBER FROM 1 TO 4"},
      {"1,,2", {}, "A NUMBER IS MISSING NEXT TO A COMMA"},
      {"1, ,2", {}, "A NUMBER IS MISSING NEXT TO A COMMA"},
      {",1", {}, "A NUMBER IS MISSING NEXT TO A COMMA"},
      {",", {}, "A NUMBER IS MISSING NEXT TO A COMMA"},
      {"1,2,,", {}, "A NUMBER IS MISSING NEXT TO A COMMA"},
  };
  for (const Case& c : cases) {
    // The highest harness is 4 in all cases, which is why 5 is refused.
    NumberList list = parse_number_list(c.line, 4, "HARNESS");
    // The values are compared for refused lines as well: "1,5" must give an empty list, not the 1
    // that was read before the 5.
    EXPECT_EQ(list.values, c.values) << c.line;
    EXPECT_EQ(list.message, c.message) << c.line;
  }
}

TEST(TypedNumbers, CountsAreWholeFromOneToTheMost) {
  struct Case {
    float value;
    // 0 stands for a refused value. 1e30 does not fit in an int, so it has to be turned away
    // before any conversion.
    int count;
  } cases[] = {{1, 1}, {32, 32}, {8.0f, 8}, {0, 0}, {33, 0}, {2.5f, 0}, {-4, 0}, {1e30f, 0}};
  for (const Case& c : cases) EXPECT_EQ(whole_in_range(c.value, 32), c.count) << c.value;
}

}  // namespace
}  // namespace volan::drawdown
