// The draft programs' drafts, for every program of the suite: where drafts
// are kept each run of a draft program writes one file and the screen is
// the same as without; a folder that cannot be written shows one line and
// the program goes on; no other program writes any.
#include <gtest/gtest.h>

#include <regex>

#include "console/testing/woven.h"
#include "tests/reliability.h"

namespace volan::reliability {
namespace {

namespace fs = std::filesystem;

using Drafts = InScratchDir;
using Rows = std::vector<std::string>;

// The programs that write drafts, with the runs their sessions make.
const std::map<std::string, int> draft_runs = {
    {"TREVANS", 2}, {"TREVALST", 1}, {"TARKE", 2}, {"LETTERDR", 2}, {"DDLESSON", 1}, {"BLENDER", 2},
};

const std::string folder_message = "CANNOT WRITE A DRAFT TO ";

std::vector<Rows> screens(const ScriptRun& run) {
  std::vector<Rows> all;
  for (const Screen& s : run.frames) all.push_back(rows_of(s));
  for (const Screen& s : run.answered) all.push_back(rows_of(s));
  return all;
}

// Removes what a session saved in the working folder, so the next run of
// it starts from the same files.
void remove_all_but(const fs::path& dir, const std::map<std::string, std::uintmax_t>& kept) {
  for (const auto& [name, size] : folder(dir))
    if (!kept.count(name)) fs::remove_all(dir / name);
}

TEST_F(Drafts, EachRunOfADraftProgramWritesOneFileAndShowsNothingMore) {
  const auto before = folder(dir_);
  for (const Session& s : sessions()) {
    ScriptRun none = run_bounded(s.run, s.lines);
    remove_all_but(dir_, before);
    fs::create_directory(dir_ / "drafts");
    ScriptRun kept = run_bounded(s.run, s.lines, ScriptOptions{.drafts_folder = path("drafts")});
    auto runs = draft_runs.find(s.name);
    int expected = runs == draft_runs.end() ? 0 : runs->second;
    EXPECT_EQ(static_cast<int>(kept.drafts.size()), expected) << s.name;
    EXPECT_EQ(static_cast<int>(folder(dir_ / "drafts").size()), expected) << s.name;
    for (const std::string& file : kept.drafts) {
      draft::ReadResult read = draft::read_wif_file(file);
      ASSERT_TRUE(read.draft) << draft::describe(read.refusal, file);
      EXPECT_EQ(read.draft->program, s.name);
    }
    EXPECT_EQ(screens(kept), screens(none)) << s.name;
    EXPECT_EQ(kept.printer, none.printer) << s.name;
    EXPECT_EQ(steps_read(kept), steps_read(none)) << s.name;
    remove_all_but(dir_, before);
  }
}

// The message stands where the draft was complete, before the closing
// question, and everything after it is shown as it is without it.
TEST_F(Drafts, AFolderThatCannotBeWrittenShowsOneLineAndTheProgramGoesOn) {
  for (const auto& [name, runs] : draft_runs) {
    const Session& s = session(name);
    ScriptRun failing = run_bounded(s.run, s.lines, ScriptOptions{.drafts_folder = path("none")});
    ScriptRun none = run_bounded(s.run, s.lines);
    EXPECT_TRUE(failing.drafts.empty());
    EXPECT_EQ(failing.exit.kind, none.exit.kind) << name;
    EXPECT_EQ(steps_read(failing), s.lines.size()) << name;
    std::string message = folder_message + path("none") + ": NO SUCH FILE OR DIRECTORY";
    if (name == "BLENDER") {
      // The blend is kept before it opens in the editor: the message stands
      // above the Return that opens it, and the editor clears the screen.
      const size_t opening = 11;  // the typed line that opens the editor
      Rows waiting = rows_of(failing.answered.at(opening)),
           plain = rows_of(none.answered.at(opening));
      auto at = std::find(waiting.begin(), waiting.end(), message);
      ASSERT_NE(at, waiting.end()) << name;
      EXPECT_EQ(*(at + 1), "PRESS RETURN TO OPEN THE BLEND IN THE DRAFT EDITOR");
      EXPECT_EQ(rows_of(failing.answered.back()), rows_of(none.answered.back())) << name;
      continue;
    }
    Rows shown = rows_of(failing.answered.back()), plain = rows_of(none.answered.back());
    auto at = std::find(shown.begin(), shown.end(), message);
    ASSERT_NE(at, shown.end()) << name;
    auto menu = [](Rows& rows) {
      return std::find_if(rows.begin(), rows.end(),
                          [](const std::string& r) { return r.rfind("MENU? ", 0) == 0; });
    };
    ASSERT_NE(menu(shown), shown.end()) << name;
    long after = menu(shown) - at;
    EXPECT_EQ(Rows(at + 1, menu(shown) + 1), Rows(menu(plain) + 1 - after, menu(plain) + 1))
        << name;
  }
  EXPECT_FALSE(fs::exists(path("none")));
}

TEST_F(Drafts, TwoRunsInOneSecondWriteTwoFiles) {
  const Session& s = session("TREVANS");
  ScriptOptions options{.drafts_folder = dir_.string(),
                        .drafts_clock = [] { return std::time_t{1714555805}; }};
  ScriptRun run = run_bounded(s.run, s.lines, options);
  ASSERT_EQ(run.drafts.size(), 2u);
  std::tm when{};
  std::time_t t = 1714555805;
  localtime_r(&t, &when);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &when);
  EXPECT_EQ(run.drafts[0], path("TREVANS-" + std::string(stamp) + ".wif"));
  EXPECT_EQ(run.drafts[1], path("TREVANS-" + std::string(stamp) + "-2.wif"));
  // The first run's drawdown has 5 columns, the second's 3: nothing overwritten.
  EXPECT_EQ(test_support::read_draft(run.drafts[0]).threads(), 5);
  EXPECT_EQ(test_support::read_draft(run.drafts[1]).threads(), 3);
}

TEST_F(Drafts, TheRealProgramWritesWhereVolanDraftsNames) {
  fs::create_directory("kept");
  ExeOptions options = in_dir(dir_);
  options.env["VOLAN_DRAFTS"] = path("kept");
  ExeRun run = run_exe("LETTERDR", piped(session("LETTERDR").lines), options);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("CANNOT WRITE"), std::string::npos) << run.output;
  auto files = folder("kept");
  ASSERT_EQ(files.size(), 2u);
  std::regex name(R"(LETTERDR-\d{8}-\d{6}(-2)?\.wif)");
  std::vector<std::string> titles;
  for (const auto& [file, size] : files) {
    EXPECT_TRUE(std::regex_match(file, name)) << file;
    titles.push_back(test_support::read_draft(path("kept/" + file)).title);
  }
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{"AB", "ROSE"}));

  // Without the setting the same session writes nothing anywhere.
  ExeRun plain = run_exe("LETTERDR", piped(session("LETTERDR").lines), in_dir(dir_));
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(folder("kept").size(), 2u);
  EXPECT_EQ(plain.output, run.output);
}

TEST_F(Drafts, TheRealProgramWithAFolderItMayNotWrite) {
  fs::create_directory("LOCKED");
  fs::permissions("LOCKED", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
  fs::permissions(dir_, fs::perms::all);
  ExeOptions options = in_dir(dir_);
  options.unprivileged = true;
  options.env["VOLAN_DRAFTS"] = "LOCKED";
  ExeRun run = run_exe("TREVALST", piped(session("TREVALST").lines), options);
  if (run.status == cannot_start)
    GTEST_SKIP() << "the executables are out of an unprivileged user's reach";
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(count_of(run.output, folder_message + "LOCKED: PERMISSION DENIED"), 1) << run.output;
  EXPECT_NE(run.output.rfind("WEAVING MENU"), std::string::npos);
  EXPECT_TRUE(fs::is_empty("LOCKED"));
}

}  // namespace
}  // namespace volan::reliability
