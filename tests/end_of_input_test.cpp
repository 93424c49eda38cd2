// End of input at every question of every program: a valid session cut
// after each of its lines, then the input closed.
#include <gtest/gtest.h>

#include "draft/wif.h"
#include "suite/registry.h"
#include "tests/reliability.h"

namespace volan::reliability {
namespace {

using EndOfInput = InScratchDir;

// What a folder may hold after any cut: the viewer's design as it was, and
// the designer's design and the drawdown program's draft only when they are
// complete; never a temporary file.
void expect_no_half_written_file(const std::filesystem::path& dir, const std::string& what) {
  for (const auto& [name, size] : folder(dir)) {
    if (name == shown_design) {
      EXPECT_EQ(read_file(dir / name), design_image()) << what;
    } else if (name == blended_twill || name == blended_plain) {
      EXPECT_EQ(read_file(dir / name), name == blended_twill ? twill_wif() : plain_wif()) << what;
    } else if (name == saved_design) {
      std::string file = read_file(dir / name);
      ASSERT_EQ(file.size(), 7u + 16384u) << what;
      EXPECT_EQ(static_cast<unsigned char>(file[0]), 0xFD) << what;
    } else if (name == saved_draft) {
      draft::ReadResult read = draft::parse_wif(read_file(dir / name));
      EXPECT_TRUE(read.draft) << what << ": " << read.refusal.reason;
    } else {
      ADD_FAILURE() << what << " left " << name << " (" << size << " bytes)";
    }
  }
}

// A new program of the suite gets its session in reliability.cpp, so that
// every test here covers it too.
TEST(Sessions, EveryProgramOfTheSuiteHasOne) {
  for (const suite::ProgramEntry& p : suite::programs()) {
    bool found = false;
    for (const Session& s : sessions()) found = found || (s.name == p.name && s.run);
    EXPECT_TRUE(found) << p.name << " has no session in tests/reliability.cpp";
  }
  for (const Session& s : sessions()) EXPECT_TRUE(s.run) << s.name << " is not in the registry";
}

TEST_F(EndOfInput, EveryCutOfEverySessionEndsTheProgramQuietly) {
  for (const Session& s : sessions()) {
    for (size_t cut = 0; cut <= s.lines.size(); ++cut) {
      std::filesystem::remove(saved_design);
      std::filesystem::remove(saved_draft);
      Lines typed(s.lines.begin(), s.lines.begin() + cut);
      std::string what = s.name + " cut after " + std::to_string(cut) + " lines";
      ScriptRun run = run_bounded(s.run, typed);
      // Every typed line was taken: the program waited for the next one.
      EXPECT_EQ(steps_read(run), cut) << what;
      if (cut < s.lines.size()) {
        EXPECT_EQ(run.exit.kind, ProgramExit::input_closed) << what;
      } else {
        EXPECT_EQ(run.exit.kind, s.end) << what;
        EXPECT_EQ(run.exit.program, s.next) << what;
      }
      // The last frame is the screen the program stopped on, so the
      // terminal is left showing it.
      ASSERT_FALSE(run.on_cells.empty()) << what;
      if (run.on_cells.back()) {
        ASSERT_TRUE(run.cells) << what;
        EXPECT_EQ(run.cell_frames.back(), *run.cells) << what;
      } else {
        EXPECT_EQ(run.frames.back().memory, run.screen.memory) << what;
      }
      expect_no_half_written_file(dir_, what);
    }
  }
}

// The designer's session saves its design exactly once, from the line that
// names it on: a cut before that line leaves no file at all.
TEST_F(EndOfInput, TheDesignIsSavedWholeOrNotAtAll) {
  const Session& s = session("DUOWEFT");
  size_t naming = 13;
  ASSERT_EQ(line_of(s.lines[naming]), "design.img");
  for (size_t cut : {naming, naming + 1, s.lines.size()}) {
    std::filesystem::remove(saved_design);
    run_bounded(s.run, Lines(s.lines.begin(), s.lines.begin() + cut));
    EXPECT_EQ(std::filesystem::exists(saved_design), cut > naming) << cut;
  }
}

// The real executables on redirected input (plain mode): a few cuts of each
// session end with status 0 within a second.
TEST_F(EndOfInput, RealExecutablesEndWithinASecond) {
  for (const Session& s : sessions()) {
    size_t n = s.lines.size();
    for (size_t cut : {size_t{0}, size_t{1}, n / 2, n - 1, n}) {
      if (cut > n) continue;
      std::string what = s.name + " cut after " + std::to_string(cut) + " lines";
      std::filesystem::remove(saved_design);
      std::filesystem::remove(saved_draft);
      ExeRun run =
          run_exe(s.name, piped(Lines(s.lines.begin(), s.lines.begin() + cut)), in_dir(dir_));
      EXPECT_FALSE(run.timed_out) << what;
      EXPECT_EQ(run.status, 0) << what << "\n" << run.output;
      EXPECT_LT(run.seconds, sanitized ? 5.0 : 1.0) << what;
      // Plain mode writes no terminal codes.
      EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << what;
      std::filesystem::remove("printer.prn");
      expect_no_half_written_file(dir_, what);
    }
  }
}

// A line cut short by the end of the input is still a typed line.
TEST_F(EndOfInput, ALastLineWithoutItsLineEndIsTaken) {
  ExeRun run = run_exe("LETTERDR", "ROSE", in_dir(dir_));
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("N$= ROSE"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace volan::reliability
