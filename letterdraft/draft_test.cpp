#include "letterdraft/draft.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace volan::letterdraft {
namespace {

std::string times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Every stage of the worked names, from the letter numbers to the lifts.
TEST(Draft, WorkedNamesStageByStage) {
  struct Case {
    const char* name;
    std::string digits, first_pass, second_pass, joined, threading, lifts;
  } cases[] = {
      {"AC", "13", "123", "123", "1232", "123212321232", "1223231212232312122323"},
      // The pair after an inserted thread waits for the second pass.
      {"AAA", "111", "1211", "12121", "121212", times("121212", 3), times("12", 17)},
      {"AGGA", "1331", "123321", "1234321", "12343212", times("12343212", 3),
       times("1223343423121212", 2) + "12233434231212"},
      {"AD", "14", "14", "14", "14", "141414", "4141414141"},
      {"A", "1", "1", "1", "12", "121212", "1212121212"},
      {"D", "4", "4", "4", "43", "434343", "3434343434"},
      {"", "", "", "", "", "", ""},
      // A small letter repeats the digit of the capital before it.
      {"AxC", "113", "1213", "12123", "121232", times("121232", 3),
       times("121212232312", 2) + "1212122323"},
      // A first character that is no capital gives no digit.
      {"xAC", "13", "123", "123", "1232", "123212321232", "1223231212232312122323"},
      // More threads than 80 cells would hold.
      {"AAAAAAAAAAAAAA", "11111111111111", times("121", 7), times("12", 13) + "1", times("12", 14),
       times("12", 42), times("12", 83)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(letter_numbers(c.name), c.digits);
    EXPECT_EQ(smoothing_pass(c.digits), c.first_pass);
    EXPECT_EQ(smoothing_pass(c.first_pass), c.second_pass);
    EXPECT_EQ(join_repeat(c.second_pass), c.joined);
    EXPECT_EQ(three_repeats(c.joined), c.threading);
    EXPECT_EQ(lift_sequence(c.threading), c.lifts);
  }
}

TEST(Draft, LetterNumbersCountTheAlphabetRoundFourHarnesses) {
  struct Case {
    const char* name;
    const char* digits;
  } cases[] = {
      {"AEIMQUY", "1111111"}, {"BFJNRVZ", "2222222"}, {"CGKOSW", "333333"}, {"DHLPTX", "444444"},
      {"ABCD", "1234"},       {"D-9 a", "44444"},     {"1a B.", "22"},      {"abc", ""},
      {"Z@[`", "2222"},
  };
  for (const Case& c : cases) EXPECT_EQ(letter_numbers(c.name), c.digits) << c.name;
}

// Each row of the insertion table, the pairs that need nothing, the last
// thread (nothing is inserted after it, whatever it is), and runs where a
// rewritten cell has two digits, so the comparison after it finds nothing.
TEST(Draft, OnePassInsertsBetweenThreadsThatAreNoNeighbours) {
  struct Case {
    const char* threads;
    const char* smoothed;
  } cases[] = {
      {"13", "123"},      {"24", "234"}, {"11", "121"}, {"22", "232"},      {"33", "343"},
      {"44", "414"},      {"31", "321"}, {"42", "432"}, {"12", "12"},       {"21", "21"},
      {"14", "14"},       {"41", "41"},  {"34", "34"},  {"43", "43"},       {"1", "1"},
      {"2", "2"},         {"3", "3"},    {"4", "4"},    {"1111", "121121"}, {"133", "1233"},
      {"4224", "432234"},
  };
  for (const Case& c : cases) EXPECT_EQ(smoothing_pass(c.threads), c.smoothed) << c.threads;
}

TEST(Draft, JoiningTheRepeat) {
  struct Case {
    const char* threading;
    const char* joined;
  } cases[] = {
      {"1", "12"},      {"2", "23"},      {"3", "32"},      {"4", "43"},
      {"123", "1232"},  {"1234", "1234"}, {"2343", "2343"}, {"2342", "23423"},
      {"4321", "4321"}, {"214", "2143"},  {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(join_repeat(c.threading), c.joined) << c.threading;
}

// For every name of up to six letters from A to D, the finished threading
// lies on neighbouring harnesses all the way round, so each pick has a lift.
TEST(Draft, TwoPassesAndTheJoinAlwaysGiveNeighbours) {
  const char letters[] = "ABCD";
  for (int length = 1; length <= 6; ++length) {
    int count = 1;
    for (int i = 0; i < length; ++i) count *= 4;
    for (int code = 0; code < count; ++code) {
      std::string name;
      for (int i = 0, rest = code; i < length; ++i, rest /= 4) name += letters[rest % 4];
      std::string threading = join_repeat(smoothing_pass(smoothing_pass(letter_numbers(name))));
      ASSERT_LE(threading.size(), 2 * name.size()) << name;
      std::string round = threading + threading.front();
      for (size_t j = 0; j + 1 < round.size(); ++j) {
        int difference = std::abs(round[j] - round[j + 1]);
        ASSERT_TRUE(difference == 1 || difference == 3) << name << " gives " << threading;
      }
      std::string repeated = three_repeats(threading);
      ASSERT_EQ(lift_sequence(repeated).size(), 2 * (repeated.size() - 1)) << name;
    }
  }
}

TEST(Draft, DrawdownRowMarksThreadsOnEitherHarness) {
  struct Case {
    const char* lift;
    const char* row;
  } cases[] = {{"12", "XX XXX XXX X"},
               {"23", " XXX XXX XXX"},
               {"34", "  X   X   X "},
               {"41", "X   X   X   "}};
  for (const Case& c : cases) EXPECT_EQ(drawdown_row("123212321232", c.lift), c.row) << c.lift;
  EXPECT_EQ(drawdown_row("", "12"), "");
}

}  // namespace
}  // namespace volan::letterdraft
