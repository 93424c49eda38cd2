// The drafts the analysis programs write, woven from the file, against the
// drawdown rows the screen shows as typed.
#include "analysis/draft_of.h"

#include <gtest/gtest.h>

#include "analysis/fixtures_test.h"
#include "analysis/trevalst.h"
#include "analysis/trevans.h"
#include "console/testing/scripted.h"
#include "console/testing/temp_folder.h"
#include "console/testing/woven.h"

namespace volan::analysis {
namespace {

using namespace fixtures;
using Rows = std::vector<std::string>;

// The typed drawdown rows the screen shows ("? 10101"), turned into the
// woven form: a typed 1 is the weft over the warp, any other character, and
// a cell the typed row does not reach, the warp on top.
Rows shown_as_typed(const Screen& screen, int rows, int columns) {
  Rows typed;
  for (const std::string& row : rows_of(screen))
    if (row.rfind("?", 0) == 0) typed.push_back(row.size() > 2 ? row.substr(2) : "");
  EXPECT_GE(static_cast<int>(typed.size()), rows);
  Rows woven;
  for (auto it = typed.end() - rows; it != typed.end(); ++it) {
    std::string cells;
    for (int c = 0; c < columns; ++c)
      cells += c < static_cast<int>(it->size()) && (*it)[c] == '1' ? '.' : 'X';
    woven.push_back(cells);
  }
  return woven;
}

class AnalysisDrafts : public test_support::InTempFolder {};

TEST_F(AnalysisDrafts, WovenFromTheFileTheWarpIsOnTopAtTheTypedZeros) {
  struct {
    std::vector<std::string> rows;
    int columns;
  } cases[] = {
      {worked_rows, 5},
      {straight_draw(4), 4},
      {{"000", "000"}, 3},  // one harness lifted by the one treadle
      {{"111", "111"}, 3},  // the one treadle lifts nothing
      {{"11001", "1", "", "1x11", "1 1"}, 4},
      {binary_columns(16, 4), 16},
      {binary_rows(18, 5), 5},
  };
  for (auto* program : {run_trevans, run_trevalst}) {
    for (const auto& c : cases) {
      std::filesystem::remove_all(dir_ / "drafts");
      std::filesystem::create_directory(dir_ / "drafts");
      int rows = static_cast<int>(c.rows.size());
      ScriptRun run = run_script(program, typed(rows, c.columns, c.rows) + Lines{"0"},
                                 ScriptOptions{.drafts_folder = path("drafts")});
      ASSERT_EQ(run.drafts.size(), 1u);
      EXPECT_EQ(test_support::woven(run.drafts[0]),
                shown_as_typed(run.answered.at(1 + rows), rows, c.columns))
          << c.rows[0] << " " << (program == run_trevans ? "TREVANS" : "TREVALST");
    }
  }
}

TEST_F(AnalysisDrafts, TheWorkedExampleFile) {
  ScriptRun run = run_script(run_trevans, typed(4, 5, worked_rows) + Lines{"0"},
                             ScriptOptions{.drafts_folder = dir_.string()});
  ASSERT_EQ(run.drafts.size(), 1u);
  draft::Draft d = test_support::read_draft(run.drafts[0]);
  EXPECT_EQ(d.title, "DRAWDOWN ANALYSIS, 4 ROWS, 5 COLUMNS");
  EXPECT_EQ(d.program, "TREVANS");
  EXPECT_TRUE(d.rising_shed);
  EXPECT_EQ(d.harnesses, 3);
  EXPECT_EQ(d.treadles, 3);
  // Columns 1 and 5 on harness 1, 2 and 4 on harness 2, 3 on harness 3.
  EXPECT_EQ(d.threading, (std::vector<draft::Mask>{0b001, 0b010, 0b100, 0b010, 0b001}));
  // The rising-shed tie-up the screen lists: treadle 1 lifts harness 2,
  // treadle 2 harness 1, treadle 3 harness 3.
  EXPECT_EQ(d.tieup, (std::vector<draft::Mask>{0b010, 0b001, 0b100}));
  EXPECT_EQ(d.picks, (std::vector<draft::Mask>{0b001, 0b010, 0b100, 0b001}));
}

}  // namespace
}  // namespace volan::analysis
