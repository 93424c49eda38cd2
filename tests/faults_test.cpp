// Faults around the programs: a printer that cannot be written, a design
// that cannot be saved or read, and a program that is not installed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "tests/reliability.h"

namespace volan::reliability {
namespace {

namespace fs = std::filesystem;

using Faults = InScratchDir;

const std::string printer_message = "PRINTER NOT AVAILABLE: ";

// The printing programs, each with what its screen shows after its printing.
struct Printing {
  std::string program, shown_after;
};
const Printing printing[] = {
    {"YARNCALC", "TOTAL PROJECT COST - "},
    {"TREVALST", "ENTER NUMERAL 1 TO REPEAT THIS PROGRAM"},
    {"LETTERDR", "H$= "},
};

// The printer cannot be reached: the message once, and the program goes on
// to its end and back to the menu.
TEST_F(Faults, AnUnwritablePrinterIsReportedOnceAndTheProgramGoesOn) {
  fs::create_directory("A FOLDER");
  struct {
    std::string setting, reason;
  } cases[] = {
      {"/dev/full", "NO SPACE LEFT ON DEVICE"},
      {"NOFOLDER/printer.prn", "NO SUCH FILE"},
      {"A FOLDER", "IS A DIRECTORY"},
      {"|false", "FAILED WITH STATUS 1"},
      {"|exit 3", "FAILED WITH STATUS 3"},
      {"|no-such-printer-command 2>/dev/null", "FAILED WITH STATUS 127"},
  };
  for (const Printing& p : printing) {
    for (const auto& c : cases) {
      std::string what = p.program + " printing to " + c.setting;
      ExeRun run = run_exe(p.program, piped(session(p.program).lines), in_dir(dir_, c.setting));
      EXPECT_EQ(run.status, 0) << what;
      EXPECT_FALSE(run.timed_out) << what;
      EXPECT_EQ(count_of(run.output, printer_message), 1) << what << "\n" << run.output;
      size_t message = run.output.find(printer_message);
      EXPECT_NE(run.output.find(c.reason, message), std::string::npos) << what;
      EXPECT_NE(run.output.find(p.shown_after), std::string::npos) << what;
      EXPECT_NE(run.output.rfind("WEAVING MENU"), std::string::npos) << what;
    }
  }
  EXPECT_TRUE(fs::is_empty("A FOLDER"));
}

// A folder that may not be written, for a user to whom that applies.
ExeOptions unprivileged_in(const fs::path& dir, const std::string& printer = "printer.prn") {
  fs::permissions(dir, fs::perms::all);
  ExeOptions o = in_dir(dir, printer);
  o.unprivileged = true;
  return o;
}

TEST_F(Faults, AReadOnlyPrinterFolder) {
  fs::create_directory("LOCKED");
  fs::permissions("LOCKED", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
  ExeRun run =
      run_exe("LETTERDR", piped(session("LETTERDR").lines), unprivileged_in(dir_, "LOCKED/p.prn"));
  if (run.status == cannot_start)
    GTEST_SKIP() << "the executables are out of an unprivileged user's reach";
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(count_of(run.output, printer_message + "CANNOT OPEN LOCKED/p.prn: PERMISSION DENIED"),
            1)
      << run.output;
  EXPECT_TRUE(fs::is_empty("LOCKED"));
}

// A printer file that fills up while a worksheet is printed keeps what an
// earlier run printed and what this one printed before it filled. (The
// session stops at its closing question: switching programs needs a file of
// its own, which the limit would refuse too.)
TEST_F(Faults, APrinterThatFillsUpKeepsWhatWasPrinted) {
  Lines lines = session("YARNCALC").lines;
  lines.pop_back();
  ExeRun whole = run_exe("YARNCALC", piped(lines), in_dir(dir_, "whole.prn"));
  ASSERT_EQ(whole.status, 0);
  std::string worksheet = read_file("whole.prn");
  ASSERT_GT(worksheet.size(), 1000u);

  const std::string earlier = "AN EARLIER WORKSHEET\r\n";
  write_file("p.prn", earlier);
  ExeOptions limited = in_dir(dir_, "p.prn");
  limited.file_size_limit = static_cast<long>(earlier.size()) + 300;
  ExeRun run = run_exe("YARNCALC", piped(lines), limited);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(count_of(run.output, printer_message), 1) << run.output;
  EXPECT_NE(run.output.find("FILE TOO LARGE"), std::string::npos);
  EXPECT_NE(run.output.find("TOTAL PROJECT COST - "), std::string::npos);
  EXPECT_NE(run.output.rfind("MENU? "), std::string::npos);
  std::string kept = read_file("p.prn");
  ASSERT_EQ(kept.size(), earlier.size() + 300);
  EXPECT_EQ(kept, earlier + worksheet.substr(0, 300));
}

// In a weaver's folder with a limit (volan-web's) the printer's file grows
// only by the parts that fit: the earlier worksheet is kept whole, and what
// is added is the start of this one, never a part cut short.
TEST_F(Faults, APrinterFileInAFullFolderKeepsWhatWasPrinted) {
  Lines lines = session("YARNCALC").lines;
  ExeRun whole = run_exe("YARNCALC", piped(lines), in_dir(dir_, "whole.prn"));
  ASSERT_EQ(whole.status, 0);
  std::string worksheet = read_file("whole.prn");
  fs::create_directory("w");
  const std::string earlier = "AN EARLIER WORKSHEET\r\n";
  write_file("w/p.prn", earlier);
  for (std::size_t room : {std::size_t{0}, worksheet.size() / 2}) {
    write_file("w/p.prn", earlier);
    ExeOptions limited = in_dir(dir_ / "w", "p.prn");
    limited.env["VOLAN_FOLDER"] = (dir_ / "w").string();
    limited.env["VOLAN_FOLDER_LIMIT"] = std::to_string(earlier.size() + room);
    ExeRun run = run_exe("YARNCALC", piped(lines), limited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(count_of(run.output, printer_message + "CANNOT WRITE: THE FOLDER IS FULL (" +
                                       std::to_string(earlier.size() + room) + " BYTES)"),
              1)
        << run.output;
    EXPECT_NE(run.output.find("TOTAL PROJECT COST - "), std::string::npos);
    EXPECT_NE(run.output.rfind("WEAVING MENU"), std::string::npos);
    std::string kept = read_file("w/p.prn");
    EXPECT_LE(kept.size(), earlier.size() + room);
    EXPECT_EQ(kept, earlier + worksheet.substr(0, kept.size() - earlier.size()));
    if (room > 0) EXPECT_GT(kept.size(), earlier.size());
  }
}

// A printer command that stops reading part way keeps what it took.
TEST_F(Faults, APrinterCommandThatStopsKeepsWhatItTook) {
  const Lines& lines = session("YARNCALC").lines;
  ExeRun whole = run_exe("YARNCALC", piped(lines), in_dir(dir_, "whole.prn"));
  ExeRun run = run_exe("YARNCALC", piped(lines), in_dir(dir_, "|head -c 100 > cut.prn"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(count_of(run.output, printer_message + "THE PRINTER COMMAND"), 1) << run.output;
  EXPECT_NE(run.output.rfind("WEAVING MENU"), std::string::npos);
  EXPECT_EQ(read_file("cut.prn"), read_file("whole.prn").substr(0, 100));
}

TEST_F(Faults, APrinterCommandThatWorksGetsTheWholeWorksheet) {
  const Lines& lines = session("TREVALST").lines;
  ExeRun file = run_exe("TREVALST", piped(lines), in_dir(dir_, "file.prn"));
  ExeRun command = run_exe("TREVALST", piped(lines), in_dir(dir_, "|cat > command.prn"));
  EXPECT_EQ(command.status, 0);
  EXPECT_EQ(count_of(command.output, printer_message), 0) << command.output;
  EXPECT_FALSE(read_file("file.prn").empty());
  EXPECT_EQ(read_file("command.prn"), read_file("file.prn"));
  EXPECT_LT(command.seconds, sanitized ? 5.0 : 1.0);
}

// The designer's session with the design saved under `name`, typed as it
// stands (Caps Lock makes typed letters capitals).
Lines saving_as(const std::string& name) {
  Lines lines = session("DUOWEFT").lines;
  lines[13] = name;
  return lines;
}

// Only these names may be in the folder, beside the viewer's design.
void expect_only(const std::map<std::string, std::uintmax_t>& names, std::set<std::string> allowed,
                 const std::string& what) {
  allowed.insert({shown_design, blended_twill, blended_plain});
  for (const auto& [name, size] : names)
    EXPECT_TRUE(allowed.count(name)) << what << " left " << name << " (" << size << " bytes)";
}

// A save that fails leaves an old file as it was, shows why, and the
// designer goes on to its pause and its next-action question.
TEST_F(Faults, AFailedSaveKeepsTheOldFileAndGoesOn) {
  const std::string old_design = "AN OLD DESIGN, KEPT";
  fs::create_directory("ADIR");
  write_file("ADIR/INSIDE", "KEPT TOO");
  write_file("OLD.IMG", old_design);
  write_file("RO.IMG", old_design);
  fs::permissions("RO.IMG", fs::perms::owner_read | fs::perms::group_read);
  struct {
    std::string name, shown;
    long size_limit;                     // a full disk, as far as the file is concerned
    const char* folder_limit = nullptr;  // the weaver's folder's, as volan-web sets it
  } cases[] = {
      {"ro.img", "CANNOT SAVE RO.IMG: THE FILE IS READ-ONLY", -1},
      {"adir", "CANNOT SAVE ADIR: IS A DIRECTORY", -1},
      {"nofolder/x", "CANNOT SAVE NOFOLDER/X: NO SUCH FILE OR DIRECTORY", -1},
      {"old.img", "CANNOT SAVE OLD.IMG: FILE TOO LARGE", 4096},
      {"old.img", "CANNOT SAVE OLD.IMG: THE FOLDER IS FULL (16 KB)", -1, "16384"},
      {"new.img", "CANNOT SAVE NEW.IMG: THE FOLDER IS FULL (16 KB)", -1, "16384"},
  };
  for (const auto& c : cases) {
    if (c.folder_limit) {
      setenv("VOLAN_FOLDER", dir_.c_str(), 1);
      setenv("VOLAN_FOLDER_LIMIT", c.folder_limit, 1);
    }
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    if (c.size_limit >= 0) {
      rlimit lim{static_cast<rlim_t>(c.size_limit), saved.rlim_max};
      setrlimit(RLIMIT_FSIZE, &lim);
    }
    ScriptRun run = run_bounded(session("DUOWEFT").run, saving_as(c.name));
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old_handler);
    unsetenv("VOLAN_FOLDER");
    unsetenv("VOLAN_FOLDER_LIMIT");

    EXPECT_TRUE(run.switched_to("VOLAN")) << c.name;
    EXPECT_EQ(steps_read(run), saving_as(c.name).size()) << c.name;
    // The screen as the pause is answered shows why, above the pause line.
    ASSERT_GE(run.answered.size(), 15u);
    const Screen& pause = run.answered[14];
    std::string rows;
    for (int r = 20; r <= 22; ++r) {
      std::string text = row(pause, r);
      rows += text + std::string(pause.width - text.size(), ' ');
    }
    EXPECT_NE(rows.find(c.shown), std::string::npos) << c.name << ": " << rows;
    EXPECT_EQ(row(pause, 23), " Enter any letter to continue Z") << c.name;
    expect_only(folder(dir_), {"ADIR", "OLD.IMG", "RO.IMG"}, c.name);
    EXPECT_EQ(read_file("OLD.IMG"), old_design) << c.name;
    EXPECT_EQ(read_file("RO.IMG"), old_design) << c.name;
    EXPECT_EQ(read_file("ADIR/INSIDE"), "KEPT TOO") << c.name;
  }
}

TEST_F(Faults, SavingIntoAReadOnlyFolder) {
  fs::create_directory("LOCKED");
  write_file("LOCKED/D.IMG", "OLD");
  // The file itself may be written by anyone; the folder it is in may not.
  fs::permissions("LOCKED/D.IMG", fs::perms::owner_read | fs::perms::owner_write |
                                      fs::perms::group_read | fs::perms::group_write |
                                      fs::perms::others_read | fs::perms::others_write);
  fs::permissions("LOCKED", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
  ExeRun run = run_exe("DUOWEFT", piped(saving_as("locked/d.img")), unprivileged_in(dir_));
  if (run.status == cannot_start)
    GTEST_SKIP() << "the executables are out of an unprivileged user's reach";
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("CANNOT SAVE LOCKED/D.IMG: PERMISSION DEN"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.rfind("WEAVING MENU"), std::string::npos);
  EXPECT_EQ(read_file("LOCKED/D.IMG"), "OLD");
  EXPECT_EQ(folder("LOCKED").size(), 1u);
}

// The real designer on a disk that is full for it: the same, with the
// program's own file writes refused rather than the program stopped.
TEST_F(Faults, TheRealDesignerOnAFullDisk) {
  write_file("OLD.IMG", "AN OLD DESIGN");
  ExeOptions full = in_dir(dir_);
  full.file_size_limit = 4096;
  Lines lines = saving_as("old.img");
  lines.pop_back();  // stays at its next-action question, as above
  ExeRun run = run_exe("DUOWEFT", piped(lines), full);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.rfind("color /C or quit /Q ?"), std::string::npos);
  EXPECT_NE(run.output.find("CANNOT SAVE OLD.IMG: FILE TOO LARGE"), std::string::npos)
      << run.output;
  EXPECT_EQ(read_file("OLD.IMG"), "AN OLD DESIGN");
  expect_only(folder(dir_), {"OLD.IMG"}, "full disk");
}

// A name typed in UTF-8 beyond ASCII is the same name in the file system,
// and the viewer finds the design under it again.
TEST_F(Faults, ANameBeyondAsciiIsSavedAsTyped) {
  ExeRun saved = run_exe("DUOWEFT", piped(saving_as("caf\xC3\xA9")), in_dir(dir_));
  EXPECT_EQ(saved.status, 0);
  // Caps Lock, which the designer turns on, makes capitals of a to z only.
  expect_only(folder(dir_), {"CAF\xC3\xA9"}, "saved");
  EXPECT_EQ(read_file("CAF\xC3\xA9").size(), 7u + 16384u);
  ExeRun shown = run_exe("DUOSHOW", piped({"CAF\xC3\xA9", "N"}), in_dir(dir_));
  EXPECT_EQ(shown.status, 0);
  EXPECT_NE(shown.output.find("Do you wish another pattern? N"), std::string::npos);
  EXPECT_EQ(shown.output.find("CANNOT OPEN"), std::string::npos) << shown.output;
}

// Files that are no saved design, through the real viewer: each shows why
// and offers another, Y asks for a name again, and a good design afterwards
// still shows.
TEST_F(Faults, TheViewerExplainsFilesThatAreNoDesign) {
  std::string good = design_image();
  std::string oversized = good;
  oversized[5] = '\x01';
  oversized[6] = '\x40';  // 16,385 bytes
  std::string marker = good;
  marker[0] = '\xFE';
  write_file("EMPTY", "");
  write_file("CUT", good.substr(0, 7 + 100));
  write_file("HEADER", good.substr(0, 4));
  write_file("MARKER", marker);
  write_file("OVERSIZE", oversized + "\xDB\x14");
  fs::create_directory("AFOLDER");
  ASSERT_EQ(mkfifo("AFIFO", 0600), 0);  // nobody ever writes to it
  struct {
    std::string name, shown;
  } cases[] = {
      {"AFIFO", "AFIFO IS NOT A SAVED DESIGN"},
      {"EMPTY", "EMPTY IS NOT A SAVED DESIGN"},
      {"CUT", "CUT IS INCOMPLETE"},
      {"HEADER", "HEADER IS NOT A SAVED DESIGN"},
      {"MARKER", "MARKER IS NOT A SAVED DESIGN"},
      {"OVERSIZE", "OVERSIZE IS TOO LARGE"},
      {"AFOLDER", "AFOLDER IS NOT A SAVED DESIGN"},
      {"MISSING", "CANNOT OPEN MISSING"},
      {"", "PLEASE TYPE THE NAME OF A SAVED DESIGN"},
  };
  Lines lines;
  for (const auto& c : cases) lines = lines + Lines{c.name, "Y"};
  lines.push_back(shown_design);
  lines.push_back("N");
  ExeRun run = run_exe("DUOSHOW", piped(lines), in_dir(dir_));
  EXPECT_EQ(run.status, 0);
  size_t at = 0;
  for (const auto& c : cases) {
    at = run.output.find(c.shown, at);
    ASSERT_NE(at, std::string::npos) << c.name << "\n" << run.output;
    EXPECT_NE(run.output.find("Do you wish another pattern? Y", at), std::string::npos);
    EXPECT_NE(run.output.find("What pattern do you want to see?", at), std::string::npos);
  }
  EXPECT_EQ(count_of(run.output, "What pattern do you want to see?"), 10);
  EXPECT_NE(run.output.find("Do you wish another pattern?", at), std::string::npos);
  EXPECT_NE(run.output.find("WEAVING MENU", at), std::string::npos);
}

// A program whose executable is missing: the menu alone in a folder.
TEST_F(Faults, ASwitchToAMissingProgramComesBackToTheMenu) {
  fs::create_directory("alone");
  fs::copy_file(bin_dir() + "/VOLAN", "alone/VOLAN");
  ExeOptions o = in_dir(dir_);
  o.bin = (dir_ / "alone").string();
  const char* names[] = {"WEAVE",   "YARNCALC", "TREVANS",  "TREVALST", "DALWICK", "DUOWEFT",
                         "DUOSHOW", "LETTERDR", "DDLESSON", "TARKE",    "BLENDER"};
  for (int choice = 1; choice <= 11; ++choice) {
    std::string name = names[choice - 1];
    ExeRun run = run_exe("VOLAN", std::to_string(choice) + "\n\n12\n", o);
    EXPECT_EQ(run.status, 0) << name;
    EXPECT_NE(
        run.output.find("THE PROGRAM " + name + " IS NOT INSTALLED. PRESS RETURN FOR THE MENU"),
        std::string::npos)
        << name << "\n"
        << run.output;
    EXPECT_EQ(count_of(run.output, "WEAVING MENU"), 2) << name;
    EXPECT_NE(run.output.rfind("ENTER YOUR SELECTED NUMBER? 12"), std::string::npos) << name;
  }
}

// A program that is there but cannot be run counts as not installed: a
// folder of its name, a file that may not be executed, and an executable
// that exec refuses (no program format at all).
TEST_F(Faults, AProgramThatCannotBeRunCountsAsNotInstalled) {
  fs::create_directory("alone");
  fs::copy_file(bin_dir() + "/VOLAN", "alone/VOLAN");
  fs::create_directory("alone/DALWICK");
  fs::copy_file(bin_dir() + "/YARNCALC", "alone/YARNCALC");
  fs::permissions("alone/YARNCALC", fs::perms::owner_read | fs::perms::owner_write);
  write_file("alone/TREVANS", std::string(64, '\x7f'));
  fs::permissions("alone/TREVANS", fs::perms::owner_all);
  ExeOptions o = in_dir(dir_);
  o.bin = (dir_ / "alone").string();
  struct {
    int choice;
    const char* name;
  } cases[] = {{2, "YARNCALC"}, {3, "TREVANS"}, {5, "DALWICK"}};
  for (const auto& c : cases) {
    ExeRun run = run_exe("VOLAN", std::to_string(c.choice) + "\n\n12\n", o);
    EXPECT_EQ(run.status, 0) << c.name << "\n" << run.output;
    EXPECT_NE(run.output.find(std::string("THE PROGRAM ") + c.name +
                              " IS NOT INSTALLED. PRESS RETURN FOR THE MENU"),
              std::string::npos)
        << c.name << "\n"
        << run.output;
    EXPECT_EQ(count_of(run.output, "WEAVING MENU"), 2) << c.name;
    EXPECT_NE(run.output.rfind("ENTER YOUR SELECTED NUMBER? 12"), std::string::npos) << c.name;
  }
}

// A program with no menu beside it: leaving it says so, and it ends.
TEST_F(Faults, LeavingForAMissingMenuEnds) {
  fs::create_directory("alone");
  fs::copy_file(bin_dir() + "/LETTERDR", "alone/LETTERDR");
  ExeOptions o = in_dir(dir_);
  o.bin = (dir_ / "alone").string();
  ExeRun run = run_exe("LETTERDR", "ROSE\n0\n\n", o);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("THE PROGRAM VOLAN IS NOT INSTALLED"), std::string::npos) << run.output;
  EXPECT_FALSE(run.timed_out);
}

}  // namespace
}  // namespace volan::reliability
