#include "suite/drafts.h"

#include <gtest/gtest.h>

#include "console/testing/scripted.h"
#include "console/testing/temp_folder.h"
#include "console/testing/woven.h"

namespace volan::suite {
namespace {

using test_support::read_draft;
using test_support::read_file;

// Two threads on two harnesses, two picks, a rising shed: a plain weave.
draft::Draft tabby() {
  draft::Draft d;
  d.title = "TABBY";
  d.program = "TESTER";
  d.harnesses = 2;
  d.treadles = 2;
  d.threading = {1, 2};
  d.tieup = {1, 2};
  d.picks = {1, 2};
  return d;
}

class KeepDraft : public test_support::InTempFolder {};

TEST_F(KeepDraft, WrittenDatedAndReadBackTheSame) {
  ScriptRun run = run_script([](Console& con) { keep_draft(con, tabby()); }, {},
                             ScriptOptions{.drafts_folder = dir_.string()});
  ASSERT_EQ(run.drafts.size(), 1u);
  EXPECT_EQ(run.drafts[0].rfind(path("TESTER-"), 0), 0u) << run.drafts[0];
  // Read back, a colourless draft has the files' default colours.
  draft::Draft expected = tabby();
  expected.warp_colours.assign(2, draft::default_warp_colour);
  expected.weft_colours.assign(2, draft::default_weft_colour);
  EXPECT_EQ(read_draft(run.drafts[0]), expected);
  std::string text = read_file(run.drafts[0]);
  EXPECT_NE(text.find("\r\n; Written 20"), std::string::npos) << text;
  EXPECT_NE(text.find("Source Program=TESTER\r\n"), std::string::npos);
  EXPECT_EQ(run.rows()[0], "");
}

TEST_F(KeepDraft, NoFolderNothingWrittenNothingShown) {
  ScriptRun run = run_script([](Console& con) {
    keep_draft(con, tabby());
    keep_draft(con, RunDraft{.beyond = "MORE THAN 64 HARNESSES"});
  });
  EXPECT_TRUE(run.drafts.empty());
  EXPECT_EQ(files_in_dir(), 0u);
  EXPECT_EQ(run.rows(), rows_of(Screen{}));
}

// The message stands on a row of its own, cleared to its end, and the
// program goes on below it.
TEST_F(KeepDraft, AFolderThatCannotBeWrittenShowsOneLine) {
  auto program = [](Console& con) {
    con.print_items({"0123456789012345678901234567890123456789"});
    con.locate(1, 1);
    con.print_items({"DONE", semi});
    keep_draft(con, tabby());
    con.print_items({"GOING ON"});
  };
  ScriptRun run = run_script(program, {}, ScriptOptions{.drafts_folder = path("missing")});
  EXPECT_TRUE(run.drafts.empty());
  EXPECT_EQ(run.rows(1, 4), (std::vector<std::string>{"DONE456789012345678901234567890123456789",
                                                      "CANNOT WRITE A DRAFT TO " + path("missing") +
                                                          ": NO SUCH FILE OR DIRECTORY",
                                                      "GOING ON", ""}));
}

TEST_F(KeepDraft, ADraftNoFileHoldsIsSaidOnlyWhereDraftsAreKept) {
  ScriptRun run = run_script(
      [](Console& con) {
        keep_draft(con, RunDraft{.beyond = "MORE THAN 64 HARNESSES"});
        keep_draft(con, RunDraft{});  // a run that derived no draft: nothing
        con.print_items({"GOING ON"});
      },
      {}, ScriptOptions{.drafts_folder = dir_.string()});
  EXPECT_EQ(run.rows(1, 3), (std::vector<std::string>{
                                "CANNOT WRITE A DRAFT: MORE THAN 64 HARNESSES", "GOING ON", ""}));
  EXPECT_EQ(files_in_dir(), 0u);
}

TEST(BeyondLimits, TheFirstLimitPassedIsNamed) {
  struct {
    int harnesses, treadles, threads, picks;
    std::string expected;
  } cases[] = {
      {64, 64, 10000, 10000, ""},
      {65, 64, 1, 1, "MORE THAN 64 HARNESSES"},
      {1, 65, 1, 1, "MORE THAN 64 TREADLES"},
      {1, 1, 10001, 1, "MORE THAN 10000 WARP THREADS"},
      {1, 1, 1, 10001, "MORE THAN 10000 PICKS"},
      {80, 80, 1, 1, "MORE THAN 64 HARNESSES"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(beyond_limits(c.harnesses, c.treadles, c.threads, c.picks), c.expected);
}

}  // namespace
}  // namespace volan::suite
