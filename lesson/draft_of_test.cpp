// The drafts DDLESSON writes, woven from the file, against the stars the
// screen shows.
#include "lesson/draft_of.h"

#include <gtest/gtest.h>

#include <cmath>

#include "console/testing/scripted.h"
#include "console/testing/temp_folder.h"
#include "console/testing/woven.h"
#include "lesson/ddlesson.h"
#include "suite/closing.h"

namespace volan::lesson {
namespace {

using Rows = std::vector<std::string>;

const Rows rosepath_threading{"1", "2", "3", "4", "3", "2", "1", "4", "1", "2",
                              "3", "4", "3", "2", "1", "4", "1", "2", "3", "4"};
const Rows rosepath_tie_up{"1,2", "2,3", "3,4", "1,4", "1,3", "2,4"};
const Rows rosepath_treadling{"1", "2", "3", "4", "3", "2", "1", "4", "1", "2", "3", "4", "3", "2"};

struct Lesson {
  Rows threading = rosepath_threading;
  Rows tie_up = rosepath_tie_up;
  Rows treadling = rosepath_treadling;
  Rows lines() const {
    Rows all = threading;
    all.insert(all.end(), tie_up.begin(), tie_up.end());
    all.insert(all.end(), treadling.begin(), treadling.end());
    all.push_back("0");
    return all;
  }
};

// The 14 drawdown rows as the closing answer is typed (rows 7 to 20 of the
// screen), in the woven form: a star is the warp on top, a blank the weft.
Rows shown_stars(const Screen& screen) {
  Rows rows = rows_of(screen);
  EXPECT_EQ(rows[24], "MENU? 0");
  Rows woven;
  for (int r = 6; r < 20; ++r) {
    std::string cells = rows[r];
    cells.resize(20, ' ');
    for (char& c : cells) c = c == '*' ? 'X' : '.';
    woven.push_back(cells);
  }
  return woven;
}

class LessonDrafts : public test_support::InTempFolder {
 protected:
  ScriptRun run(const Lesson& lesson) {
    std::filesystem::remove_all(dir_ / "drafts");
    std::filesystem::create_directory(dir_ / "drafts");
    return run_script(run_ddlesson, lesson.lines(), ScriptOptions{.drafts_folder = path("drafts")});
  }
};

TEST_F(LessonDrafts, RosepathWovenFromTheFileIsTheStars) {
  ScriptRun shown = run(Lesson{});
  ASSERT_EQ(shown.drafts.size(), 1u);
  draft::Draft d = test_support::read_draft(shown.drafts[0]);
  EXPECT_EQ(d.title, "DRAWDOWN LESSON");
  EXPECT_EQ(d.program, "DDLESSON");
  EXPECT_EQ(d.harnesses, 4);
  EXPECT_EQ(d.treadles, 6);
  EXPECT_TRUE(d.rising_shed);
  EXPECT_EQ(d.tieup, (std::vector<draft::Mask>{0b0011, 0b0110, 0b1100, 0b1001, 0b0101, 0b1010}));
  EXPECT_EQ(test_support::woven(d), shown_stars(shown.answered.back()));
}

// Values that name no harness or treadle: the file leaves such a thread
// unthreaded, such a tie out, such a pick on no treadle. Woven, the file is
// the screen's stars but in the columns of the threads typed so, which are
// weft throughout (the screen stars them where their value equals a tie of
// the pick's treadle: a treadle never typed has ties of 0).
TEST_F(LessonDrafts, ValuesThatNameNoHarnessAreWeftInTheFile) {
  struct {
    Lesson lesson;
    std::vector<int> unthreaded;  // threads from 1
  } cases[] = {
      {Lesson{}, {}},
      {Lesson{.treadling = {"1", "5", "6", "7", "0", "1.5", "-2", "20", "21", "4", "3", "2", "1",
                            "1E9"}},
       {}},
      {Lesson{.threading = {"0", "2", "2.5", "4", "-3", "2", "1", "4", "1", "2",
                            "3", "4", "3",   "2", "1",  "4", "1", "2", "3", "0"},
              .tie_up = {"1,0", "2.5,3", "3,-3", "1,4", "0,0", "2,2"},
              .treadling = {"1", "2", "3", "4", "5", "6", "7", "0", "1", "2", "3", "4", "5", "6"}},
       {1, 3, 5, 20}},
      // A harness beyond the four of the lesson is a harness of the draft.
      {Lesson{.threading = {"5", "6", "3", "4", "3", "2", "1", "4", "1", "2",
                            "3", "4", "3", "2", "1", "4", "1", "2", "3", "64"},
              .tie_up = {"5,2", "6,3", "3,4", "1,64", "1,3", "2,4"}},
       {}},
  };
  for (const auto& c : cases) {
    ScriptRun shown = run(c.lesson);
    ASSERT_EQ(shown.drafts.size(), 1u);
    Rows expected = shown_stars(shown.answered.back());
    for (std::string& row : expected)
      for (int thread : c.unthreaded) row[thread - 1] = '.';
    draft::Draft d = test_support::read_draft(shown.drafts[0]);
    EXPECT_EQ(test_support::woven(d), expected) << c.lesson.threading[0];
    for (int thread : c.unthreaded) EXPECT_EQ(d.threading[thread - 1], 0u);
  }
}

TEST_F(LessonDrafts, AHarnessBeyondWhatAFileHoldsIsSaidAndTheLessonGoesOn) {
  Lesson lesson;
  lesson.threading[7] = "65";
  ScriptRun shown = run(lesson);
  EXPECT_TRUE(shown.drafts.empty());
  Rows rows = rows_of(shown.answered.back());
  EXPECT_EQ(Rows(rows.end() - 6, rows.end()),
            (Rows{"CANNOT WRITE A DRAFT: MORE THAN 64 HARNESSES", "", "",
                  "NOW, TRY THIS PROGRAM WITH YOUR OWN NUMBERS! ENTER NUMERAL 1 TO CONTINUE,",
                  "OR ENTER ANY OTHER NUMERAL TO RETURN TO", "MENU? 0"}));
}

TEST(HarnessNamed, OnlyWholeNumbersFromOne) {
  struct {
    float typed;
    int expected;
  } cases[] = {{1, 1},  {4, 4},   {64, 64}, {65, 65},    {1e30f, 65}, {0, 0},
               {-1, 0}, {2.5, 0}, {0.5, 0}, {-1e30f, 0}, {NAN, 0},    {INFINITY, 65}};
  for (const auto& c : cases) EXPECT_EQ(harness_named(c.typed), c.expected) << c.typed;
}

}  // namespace
}  // namespace volan::lesson
