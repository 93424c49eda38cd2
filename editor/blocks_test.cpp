// K and J in the editor, typed as a weaver types them.
#include "editor/blocks.h"

#include <gtest/gtest.h>

#include "console/testing/scripted.h"
#include "draft/blocks.h"
#include "editor/editor.h"
#include "editor/screen_test.h"

namespace volan::editor {
namespace {

// Four blocks threaded A B C D C B A, each treadle tied to its own block.
draft::Draft four_block_profile() {
  draft::Draft d;
  d.title = "DIAMOND";
  d.harnesses = 4;
  d.treadles = 4;
  d.threading = {1, 2, 4, 8, 4, 2, 1};
  d.tieup = {1, 2, 4, 8};
  d.picks = {1, 2, 4, 8, 4, 2, 1};
  d.warp_colours.assign(7, {255, 255, 255});
  d.weft_colours.assign(7, {0, 0, 255});
  return d;
}

struct Edit {
  ScriptRun run;
  Edited edited;
  std::string row(size_t frame, int r) const { return run.cell_frames.at(frame).row_text(r - 1); }
};

Edit edit_keys(Script steps, draft::Draft d = four_block_profile()) {
  Edit r;
  r.run = run_keys(
      [&](Console& con) {
        r.edited = edit(con, d, {"TEST", "", {}});
      },
      std::move(steps));
  return r;
}

TEST(EditorBlocks, KTurnsTheProfileIntoSummerAndWinterAndUGivesItBack) {
  // K, summer and winter, one unit a square, singles, with tabby.
  Edit r = edit_keys({key('K'), "2", "", "N", "Y", key('Q'), "N"});
  EXPECT_EQ(r.row(1, 1), "BLOCK DRAFTING: THIS DRAFT AS A PROFILE OF 4 BLOCKS, HARNESS 1 BLOCK A,");
  EXPECT_EQ(r.row(1, 5), " 2  SUMMER AND WINTER     6 BLOCKS ON 8 HARNESSES, AT MOST 62");
  EXPECT_EQ(r.row(1, 10), " 7  M'S AND O'S           2 BLOCKS ON 4 HARNESSES");
  EXPECT_EQ(r.row(1, 24), "STRUCTURE?");
  EXPECT_EQ(r.row(2, 24), "UNITS IN A PROFILE SQUARE (1 TO 100, RETURN: 1)?");
  EXPECT_EQ(r.row(3, 24), "WOVEN IN PAIRS, RATHER THAN SINGLES (Y/N)?");
  EXPECT_EQ(r.row(4, 24), "TABBY BETWEEN THE PATTERN PICKS (Y/N)?");
  EXPECT_EQ(r.row(5, 25),
            "SUMMER AND WINTER: 6 HARNESSES AND 10 TREADLES; U GIVES THE PROFILE BACK");
  const draft::Draft& d = r.edited.draft;
  EXPECT_EQ(d.title, "DIAMOND, SUMMER AND WINTER ON 6 HARNESSES");
  EXPECT_EQ(d.threads(), 28);
  EXPECT_EQ(d.pick_count(), 28);
  EXPECT_FALSE(r.edited.saved);

  Edit undone = edit_keys({key('K'), "2", "", "N", "Y", key('U'), key('Q')});
  EXPECT_EQ(undone.edited.draft, four_block_profile());
  EXPECT_TRUE(undone.edited.saved);
}

TEST(EditorBlocks, JReadsTheUnitsBackIntoTheProfile) {
  Edit r = edit_keys({key('K'), "4", "2", "6", "Y", key('J'), key('Q'), "N"});
  EXPECT_EQ(r.row(6, 25), "THE PROFILE OF THIS OVERSHOT, 1 UNIT OF 12 THREADS A SQUARE");
  draft::Draft back = r.edited.draft;
  EXPECT_EQ(back.title, "DIAMOND");
  EXPECT_EQ(back.threading, four_block_profile().threading);
  EXPECT_EQ(back.tieup, four_block_profile().tieup);
  EXPECT_EQ(back.picks, four_block_profile().picks);
}

// J's line on row 25 leaves row 24 to say the draft opened is changed.
TEST(EditorBlocks, JShowsTheChangeNotSaved) {
  draft::BlockChoice c;
  c.structure = draft::Structure::crackle;
  draft::Draft crackle =
      std::get<draft::Draft>(draft::substitute(four_block_profile(), c, "DIAMOND"));
  Edit r = edit_keys({key('J'), key('Q'), "N"}, crackle);
  EXPECT_EQ(r.row(1, 25), "THE PROFILE OF THIS CRACKLE, 1 UNIT A SQUARE");
  EXPECT_EQ(r.row(1, 24).substr(50, 9), "NOT SAVED") << r.row(1, 24);
  EXPECT_FALSE(r.edited.saved);
}

TEST(EditorBlocks, RefusalsLeaveTheDraftAsItWas) {
  // M's and O's weaves two blocks; a twill is no draft of units.
  Edit r = edit_keys({key('K'), "7", key('J'), key('K'), "", key('Q')});
  EXPECT_EQ(r.row(2, 25), "M'S AND O'S ON 4 HARNESSES TAKES 2 BLOCKS");
  EXPECT_EQ(r.row(3, 25), "THE THREADING IS NOT MADE OF BLOCK UNITS");
  EXPECT_EQ(r.row(5, 25), "NO BLOCKS");
  EXPECT_EQ(r.edited.draft, four_block_profile());
  EXPECT_TRUE(r.edited.saved);
}

// A refused answer says why: an odd count of threads in a unit, an answer
// that is neither Y nor N (Return too: both are choices of the weave).
TEST(EditorBlocks, RefusedAnswersSayWhy) {
  // Overshot: the unit's threads asked; summer and winter: pairs or singles.
  Edit odd = edit_keys({key('K'), "4", "", "3", "6", "Y", key('Q'), "N"});
  EXPECT_EQ(odd.row(4, 24), "THREADS IN A UNIT (AN EVEN NUMBER, 2 TO 20, RETURN: 4)?");
  EXPECT_EQ(odd.row(4, 25), "PLEASE TYPE AN EVEN NUMBER FROM 2 TO 20");
  EXPECT_EQ(odd.edited.draft.threads(), 7 * 6);
  Edit pairs = edit_keys({key('K'), "2", "", "", "N", "Y", key('Q'), "N"});
  EXPECT_EQ(pairs.row(4, 24), "WOVEN IN PAIRS, RATHER THAN SINGLES (Y/N)?");
  EXPECT_EQ(pairs.row(4, 25), "PLEASE TYPE Y OR N");
  EXPECT_EQ(pairs.edited.draft.title, "DIAMOND, SUMMER AND WINTER ON 6 HARNESSES");
}

}  // namespace
}  // namespace volan::editor
