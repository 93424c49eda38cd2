#include "weaving/threading.h"

#include <gtest/gtest.h>

#include "weaving/fixtures_test.h"

namespace volan::weaving {
namespace {

TEST(Threading, GroupsWalkedFromEitherSide) {
  using V = std::vector<int>;
  struct Case {
    const char* what;
    ThreadingPlace place;
    bool end1_right;
    V ends;
  } cases[] = {
      {"one at a time from the left", {1, false, 0}, false, {1}},
      {"fours from the left", {4, false, 4}, false, {5, 6, 7, 8}},
      {"the last group short", {4, false, 8}, false, {9, 10}},
      {"from the right, end 1 on the left", {4, true, 0}, false, {10, 9, 8, 7}},
      {"from the right, end 1 on the right", {4, true, 0}, true, {1, 2, 3, 4}},
      {"from the left, end 1 on the right", {3, false, 3}, true, {7, 6, 5}},
      {"past the last end", {4, false, 12}, false, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(group_ends(10, c.place, c.end1_right), c.ends) << c.what;
}

TEST(Threading, MovesStopAtEitherEnd) {
  ThreadingPlace p{4, false, 0};
  p = next_group(10, p);
  EXPECT_EQ(p.done, 4);
  p = next_group(10, next_group(10, p));
  EXPECT_EQ(p.done, 8);  // the last group stays
  p = group_before(group_before(group_before(p)));
  EXPECT_EQ(p.done, 0);
}

TEST(Threading, HarnessesOfTheGroup) {
  draft::Draft d = fixtures::make(4, 0, {1, 2, 0, 4, 1}, {}, {}, {1});
  EXPECT_EQ(harnesses_of(d, {1, 2, 3}), fixtures::on({1, 2}));
  EXPECT_EQ(harnesses_of(d, {4, 5, 99}), fixtures::on({1, 4}));
}

}  // namespace
}  // namespace volan::weaving
