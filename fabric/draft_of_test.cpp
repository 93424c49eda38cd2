// The drafts TARKE writes, woven from the file, against the pattern lines
// the screen shows.
#include "fabric/draft_of.h"

#include <gtest/gtest.h>

#include "console/testing/scripted.h"
#include "console/testing/temp_folder.h"
#include "console/testing/woven.h"
#include "fabric/tarke.h"
#include "suite/closing.h"

namespace volan::fabric {
namespace {

using Rows = std::vector<std::string>;

Rows typed(Rows rows) {
  rows.push_back("");
  rows.push_back("0");
  return rows;
}

// The pattern lines above the dividing line, bottom line (pick 1) first, in
// the woven form: an "X" is the warp on top, a blank and a crossing the line
// does not reach are the weft.
Rows shown_pattern(const Screen& screen, int picks, int width) {
  Rows screen_rows = rows_of(screen);
  auto divider = std::find_if(screen_rows.begin(), screen_rows.end(), [](const std::string& r) {
    return !r.empty() && r.find_first_not_of("-+") == std::string::npos && r.find('+') != r.npos;
  });
  EXPECT_NE(divider, screen_rows.end());
  EXPECT_GE(divider - screen_rows.begin(), picks);
  Rows woven;
  for (int p = 1; p <= picks; ++p) {
    std::string line = *(divider - p);
    line = line.substr(0, line.find(':'));
    std::string cells;
    for (int c = 0; c < width; ++c)
      cells += c < static_cast<int>(line.size()) && line[c] == 'X' ? 'X' : '.';
    woven.push_back(cells);
  }
  return woven;
}

class TarkeDrafts : public test_support::InTempFolder {};

TEST_F(TarkeDrafts, WovenFromTheFileTheWarpIsOnTopWhereARowShowsOne) {
  Rows cases[] = {
      {"1212", "2121", "1212"},  // the worked example
      {"1122", "1122", "1122"},
      {"1212", "21", "1212"},  // rows that do not reach every column
      {"2121", "1", "22", "1211"},
      {"12", "121"},  // characters beyond the pattern width
      {"2"},
  };
  for (const Rows& rows : cases) {
    std::filesystem::remove_all(dir_ / "drafts");
    std::filesystem::create_directory(dir_ / "drafts");
    ScriptRun run =
        run_script(run_tarke, typed(rows), ScriptOptions{.drafts_folder = path("drafts")});
    ASSERT_EQ(run.drafts.size(), 1u) << rows[0];
    int width = static_cast<int>(rows[0].size());
    EXPECT_EQ(test_support::woven(run.drafts[0]),
              shown_pattern(run.answered.back(), static_cast<int>(rows.size()), width))
        << rows[0] << " " << rows.size();
  }
}

TEST_F(TarkeDrafts, TheWorkedExampleFile) {
  ScriptRun run = run_script(run_tarke, typed({"1212", "2121", "1212"}),
                             ScriptOptions{.drafts_folder = dir_.string()});
  ASSERT_EQ(run.drafts.size(), 1u);
  draft::Draft d = test_support::read_draft(run.drafts[0]);
  EXPECT_EQ(d.title, "FABRIC ANALYSIS, 3 ROWS, 4 COLUMNS");
  EXPECT_EQ(d.program, "TARKE");
  EXPECT_TRUE(d.rising_shed);
  // Harness 1 holds columns 4 and 2, harness 2 columns 3 and 1; row 1 and
  // row 3 are treadle 1, which raises harness 2; treadle 2 raises harness 1.
  EXPECT_EQ(d.threading, (std::vector<draft::Mask>{0b10, 0b01, 0b10, 0b01}));
  EXPECT_EQ(d.tieup, (std::vector<draft::Mask>{0b10, 0b01}));
  EXPECT_EQ(d.picks, (std::vector<draft::Mask>{0b01, 0b10, 0b01}));
}

TEST_F(TarkeDrafts, AnEmptyPatternWritesNothing) {
  ScriptRun run = run_script(run_tarke, typed({}), ScriptOptions{.drafts_folder = dir_.string()});
  EXPECT_TRUE(run.drafts.empty());
  EXPECT_EQ(files_in_dir(), 0u);
  EXPECT_EQ(rows_of(run.answered.back()),
            rows_of(run_script(run_tarke, typed({})).answered.back()));
}

// 65 different columns: seven rows, column c holding c - 1 in binary.
TEST_F(TarkeDrafts, MoreHarnessesThanAFileHoldsIsSaidAndTheProgramGoesOn) {
  Rows rows(7, std::string(65, '2'));
  for (int c = 0; c < 65; ++c)
    for (int r = 0; r < 7; ++r)
      if ((c >> r) & 1) rows[r][c] = '1';
  ScriptRun run = run_script(run_tarke, typed(rows), ScriptOptions{.drafts_folder = dir_.string()});
  EXPECT_TRUE(run.drafts.empty());
  EXPECT_EQ(files_in_dir(), 0u);
  Rows shown = rows_of(run.answered.back());
  EXPECT_EQ(Rows(shown.end() - 3, shown.end()),
            (Rows{"CANNOT WRITE A DRAFT: MORE THAN 64 HARNESSES", suite::closing_text, "MENU? 0"}));
  EXPECT_TRUE(run.switched_to("VOLAN"));
}

}  // namespace
}  // namespace volan::fabric
