// The editor's A: the draft as it is, at the loom, and back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "console/testing/scripted.h"
#include "console/testing/temp_folder.h"
#include "editor/editor.h"
#include "editor/screen_test.h"

namespace volan::editor {
namespace {

class AtTheLoom : public test_support::InTempFolder {
 protected:
  void SetUp() override {
    InTempFolder::SetUp();
    // The place and the loom where the test keeps them, not the weaver's.
    setenv("XDG_STATE_HOME", path("state").c_str(), 1);
    setenv("XDG_CONFIG_HOME", path("config").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_STATE_HOME");
    unsetenv("XDG_CONFIG_HOME");
    InTempFolder::TearDown();
  }
};

TEST_F(AtTheLoom, AWeavesTheDraftAsItIsAndQComesBack) {
  draft::Draft d = twill();
  Edited edited;
  // An edit not saved (pick 1's treadle let go), then A.
  ScriptRun run = run_keys(
      [&](Console& con) {
        edited = edit(con, d, {"TEST", "TWILL.WIF", {}});
      },
      {key(Key::tab), key(Key::tab), key(' '), key('a'), key(' '), key('Q'), key('Q'), "N"});
  // The editor's four keys on the cell screen, then the loom's screen.
  ASSERT_GE(run.cell_frames.size(), 8u);
  EXPECT_EQ(run.cell_frames[4].row_text(1), " PICK 1 OF 6, REPEAT 1");
  EXPECT_EQ(run.cell_frames[4].row_text(14).substr(0, 10), " LIFT NONE");
  EXPECT_EQ(run.cell_frames[5].row_text(1), " PICK 2 OF 6, REPEAT 1");
  EXPECT_EQ(run.cell_frames[5].row_text(9).substr(0, 18), " TREADLES TO PRESS");
  // Back in the editor, its screen drawn again.
  const CellScreen& back = run.cell_frames.at(6);
  EXPECT_NE(back.row_text(23).find("NOT SAVED"), std::string::npos) << back.row_text(23);
  EXPECT_FALSE(edited.saved);
  // The page's buttons: the weaving's, then the editor's again.
  ASSERT_GE(run.offers.size(), 4u);
  EXPECT_EQ(run.offers[1].front().label, "NEXT");
  EXPECT_EQ(run.offers[3].front().label, "OPEN");
}

}  // namespace
}  // namespace volan::editor
