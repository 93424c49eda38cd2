// The drafts LETTERDR writes, woven from the file, against the drawdown the
// screen shows.
#include "letterdraft/draft_of.h"

#include <gtest/gtest.h>

#include "console/testing/scripted.h"
#include "console/testing/temp_folder.h"
#include "console/testing/woven.h"
#include "letterdraft/letterdr.h"
#include "suite/closing.h"

namespace volan::letterdraft {
namespace {

using Rows = std::vector<std::string>;

// The drawdown rows above the three empty lines and the closing question,
// in the woven form: "X" the warp on top, a blank the weft.
Rows shown_drawdown(const Screen& screen, int picks, int threads) {
  Rows rows = rows_of(screen);
  auto end = std::find(rows.begin(), rows.end(), "MENU? 0") + 1;
  EXPECT_GE(end - rows.begin(), 5 + picks);
  EXPECT_EQ(Rows(end - 5, end), (Rows{"", "", "", suite::closing_text, "MENU? 0"}));
  Rows woven;
  for (auto it = end - 5 - picks; it != end - 5; ++it) {
    std::string cells = *it;
    cells.resize(threads, ' ');
    for (char& c : cells) c = c == 'X' ? 'X' : '.';
    woven.push_back(cells);
  }
  return woven;
}

class LetterDrafts : public test_support::InTempFolder {};

TEST_F(LetterDrafts, WovenFromTheFileTheWarpIsOnTopAtTheDrawdownsX) {
  for (std::string name : {"AC", "AAA", "AD", "A", "xAC", "BD", "ABCD"}) {
    std::filesystem::remove_all(dir_ / "drafts");
    std::filesystem::create_directory(dir_ / "drafts");
    ScriptRun run =
        run_script(run_letterdr, {name, "0"}, ScriptOptions{.drafts_folder = path("drafts")});
    ASSERT_EQ(run.drafts.size(), 1u) << name;
    Rows woven = test_support::woven(run.drafts[0]);
    ASSERT_FALSE(woven.empty()) << name;
    EXPECT_EQ(woven, shown_drawdown(run.answered.back(), static_cast<int>(woven.size()),
                                    static_cast<int>(woven[0].size())))
        << name;
  }
}

TEST_F(LetterDrafts, TheWorkedExampleFile) {
  ScriptRun run =
      run_script(run_letterdr, {"AC", "0"}, ScriptOptions{.drafts_folder = dir_.string()});
  ASSERT_EQ(run.drafts.size(), 1u);
  draft::Draft d = test_support::read_draft(run.drafts[0]);
  EXPECT_EQ(d.title, "AC");
  EXPECT_EQ(d.program, "LETTERDR");
  EXPECT_TRUE(d.rising_shed);
  EXPECT_EQ(d.harnesses, 4);
  // 123212321232 and the four treadles tied 1-2, 2-3, 3-4, 4-1.
  std::vector<draft::Mask> threading;
  for (char h : std::string("123212321232")) threading.push_back(draft::Mask{1} << (h - '1'));
  EXPECT_EQ(d.threading, threading);
  EXPECT_EQ(d.tieup, (std::vector<draft::Mask>{0b0011, 0b0110, 0b1100, 0b1001}));
  // The lifts 12, 23, 23, 12, 12, 23, 23, 12, 12, 23, 23.
  EXPECT_EQ(d.picks, (std::vector<draft::Mask>{1, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2}));
}

// The screen's text is code page 437 (an É typed is 0x90 there); a file's
// text is UTF-8, as every weaving program reads it.
TEST_F(LetterDrafts, TheTitleIsTheNameTypedInUtf8) {
  ScriptRun run =
      run_script(run_letterdr, {"JOS\x90", "0"}, ScriptOptions{.drafts_folder = dir_.string()});
  ASSERT_EQ(run.drafts.size(), 1u);
  EXPECT_EQ(test_support::read_draft(run.drafts[0]).title, "JOS\xC3\x89");
}

TEST_F(LetterDrafts, AnEmptyNameWritesNothing) {
  ScriptRun run =
      run_script(run_letterdr, {"", "0"}, ScriptOptions{.drafts_folder = dir_.string()});
  EXPECT_TRUE(run.drafts.empty());
  EXPECT_EQ(files_in_dir(), 0u);
  EXPECT_EQ(rows_of(run.answered.back()),
            rows_of(run_script(run_letterdr, {"", "0"}).answered.back()));
}

TEST(LetterDraftOf, EveryLiftIsOneOfTheFourTreadles) {
  suite::RunDraft run = draft_of("AD", "141414", "4141414141");
  ASSERT_TRUE(run.draft);
  EXPECT_EQ(run.draft->picks, (std::vector<draft::Mask>(5, 0b1000)));
}

}  // namespace
}  // namespace volan::letterdraft
