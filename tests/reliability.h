// What the suite-wide reliability tests share: a valid session of every
// program, a scratch working directory, a bounded in-process run, and a real
// executable run on redirected input and output (plain mode).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "console/testing/scripted.h"
#include "console/testing/temp_folder.h"
#include "console/testing/typed_lines.h"
#include "tests/blend_files.h"

namespace volan::reliability {

// Built with the address sanitizer, which keeps freed memory aside for a
// while and makes every program several times slower.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool sanitized = true;
#else
inline constexpr bool sanitized = false;
#endif
#else
inline constexpr bool sanitized = false;
#endif

// A session's steps: typed lines, and keys where a program waits for one
// (the drawdown program's editor).
using Lines = Script;
inline Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// A step's typed line; empty for a key.
inline std::string line_of(const ScriptStep& step) {
  const std::string* line = std::get_if<std::string>(&step.v);
  return line ? *line : std::string();
}
// The steps a run took: typed lines and keys.
inline size_t steps_read(const ScriptRun& run) { return run.lines_read + run.keys_read; }
using test_support::read_file;
using test_support::write_file;

// One program and a session of typed lines that reaches its end.
struct Session {
  std::string name;  // the executable
  Lines lines;
  ProgramExit::Kind end;  // how the whole session ends
  std::string next;       // the program it switches to at its end
  Program run{};          // from the suite's registry
};

// A valid session of every program of the suite.
const std::vector<Session>& sessions();
const Session& session(const std::string& name);

// The design the viewer's session shows, as the designer saves it.
inline const std::string shown_design = "SHOWN.IMG";
// The name the designer's session saves its design under.
inline const std::string saved_design = "DESIGN.IMG";
std::string design_image();
// The two drafts the blender's session blends, as another program wrote them.
inline const std::string blended_twill = "TWILL.WIF";
inline const std::string blended_plain = "PLAIN.WIF";
using test_support::plain_wif;
using test_support::twill_wif;
// The name the drawdown program's session saves its draft under, twice.
inline const std::string saved_draft = "DRAFT.WIF";

// Runs a program on the scripted front end; a run that has not ended after
// a few seconds stops the whole test binary, since it would never end.
ScriptRun run_bounded(const Program& program, const Lines& lines,
                      const ScriptOptions& options = {});

// The rows of a screen as text, trailing blanks dropped.
inline std::string row(const Screen& s, int r) { return s.row_text(r); }

// The names in a folder, with their sizes.
std::map<std::string, std::uintmax_t> folder(const std::filesystem::path& dir);

// A fresh working directory for the test's length, with the viewer's design
// in it; typed file names are relative to it.
class InScratchDir : public test_support::InTempFolder {
 protected:
  void SetUp() override;
};

// A real executable of the suite, run with its input from a file and its
// output to a file, in a folder of its own.
// The exit status of a run whose executable could not be started.
inline constexpr int cannot_start = 121;
struct ExeRun {
  int status = -1;  // the exit status, or 128 + the signal
  bool timed_out = false;
  double seconds = 0;
  long max_rss_kb = 0;
  std::string output;
};
struct ExeOptions {
  std::string dir;                         // working directory (required)
  std::map<std::string, std::string> env;  // set for the program
  long file_size_limit = -1;               // bytes; -1 for none
  double timeout = 5;                      // seconds
  std::string bin;                         // folder of the executable; VOLAN_BIN by default
  bool unprivileged = false;               // run as nobody when the tests run as root
};
ExeRun run_exe(const std::string& name, const std::string& input, const ExeOptions& options);
// Options for a run in `dir` with the printer setting given.
inline ExeOptions in_dir(const std::filesystem::path& dir,
                         const std::string& printer = "printer.prn") {
  ExeOptions o;
  o.dir = dir.string();
  o.env["VOLAN_PRINTER"] = printer;
  return o;
}

// The most memory the program held while it read `input` and waited for
// more, in KiB (the input stays open until then, so the program is alive to
// be measured); -1 when it could not be measured.
long peak_memory_kb(const std::string& name, const std::string& input, const std::string& dir);

std::string bin_dir();
// The steps as piped input: each typed line with its line end, each key as
// the bytes a terminal sends for it.
std::string piped(const Lines& lines);
// How often `part` occurs in `text`.
int count_of(const std::string& text, const std::string& part);

}  // namespace volan::reliability
