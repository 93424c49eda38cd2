// The standard streams a program is started with: closed ones, and output
// that cannot be written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console/testing/shell_quoted.h"
#include "tests/reliability.h"

namespace volan::reliability {
namespace {

using Streams = InScratchDir;
using test_support::shell_quoted;

// Runs a shell command line in the scratch folder; its exit status.
int sh(const std::string& command) {
  int status = std::system(
      ("cd " + shell_quoted(std::filesystem::current_path().string()) + " && " + command).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A program of the suite as a word of the command line.
std::string program(const std::string& name) { return shell_quoted(bin_dir() + "/" + name); }

// With standard output closed, the printer file opened later must not take
// its place: the printer gets printer bytes only, never the screen's text.
TEST_F(Streams, ClosedStandardOutputGetsNoPrinterFile) {
  write_file("typed", piped(session("YARNCALC").lines));
  EXPECT_EQ(sh("VOLAN_PRINTER=printer.prn " + program("YARNCALC") + " <typed >&-"), 0);
  std::string printed = read_file("printer.prn");
  EXPECT_NE(printed.find("TOTAL PROJECT COST"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("ITEM TO BE WOVEN?"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("WEAVING MENU"), std::string::npos) << printed;
}

// A transcript that cannot be written ends the program with the reason on
// standard error and a status that says it failed.
TEST_F(Streams, UnwritableOutputEndsWithAMessage) {
  write_file("typed", "12\n");
  int status = sh(program("VOLAN") + " <typed >/dev/full 2>errors");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(read_file("errors"), "VOLAN: cannot write the screen: No space left on device\n");
}

// Piped lines after the one that makes a switch are the next program's: the
// plain front end reads no further than the line it needs.
TEST_F(Streams, PipedLinesGoOnAcrossASwitch) {
  write_file("typed", "8\nROSE\n0\n12\n");
  EXPECT_EQ(sh(program("VOLAN") + " <typed >out"), 0);
  std::string out = read_file("out");
  EXPECT_NE(out.find("N$= ROSE\n"), std::string::npos) << out;
  EXPECT_NE(out.find("H$= 2334342312122334342312122334342312\n"), std::string::npos) << out;
  EXPECT_NE(out.rfind("ENTER YOUR SELECTED NUMBER? 12\n"), std::string::npos) << out;
}

// A handover set by hand is outside input: one that never ends (a FIFO held
// open) or is no record at all is ignored, and the program starts fresh.
TEST_F(Streams, AHandoverSetByHandIsIgnoredWhenItIsNoRecord) {
  write_file("typed", "12\n");
  write_file("garbage", std::string(40000, 'x'));
  ASSERT_EQ(sh("mkfifo fifo"), 0);
  for (const char* handed : {"5<>fifo", "5<garbage", "5</dev/zero", "5<typed"}) {
    std::string command =
        "VOLAN_HANDOVER=5 timeout 5 " + program("VOLAN") + " <typed >out " + handed;
    EXPECT_EQ(sh(command), 0) << handed;
    std::string out = read_file("out");
    EXPECT_EQ(out.find("                   WEAVING MENU\n"), 0u) << handed << "\n" << out;
    EXPECT_NE(out.find("ENTER YOUR SELECTED NUMBER? 12\n"), std::string::npos) << handed;
  }
}

}  // namespace
}  // namespace volan::reliability
