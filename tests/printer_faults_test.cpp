// Printers that never take their bytes, never end, fail at the end or write
// text of their own: the real programs, in plain mode, go on within a bound
// and keep the screen their own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/posix.h"
#include "tests/reliability.h"

namespace volan::reliability {
namespace {

namespace fs = std::filesystem;

using PrinterFaults = InScratchDir;

const std::string printer_message = "PRINTER NOT AVAILABLE: ";
// A letter draft that prints more than the smallest pipe holds.
const Lines long_draft = {"ROSEPATHABCDEFGHIJKLMNOPQRSTUVWXYZ", "0"};

// The letter draft printing to `printer`, bounded a few seconds beyond the
// printer's patience of three.
ExeRun letter_draft(const fs::path& dir, const std::string& printer, const Lines& lines) {
  ExeOptions o = in_dir(dir, printer);
  o.timeout = sanitized ? 30 : 8;
  return run_exe("LETTERDR", piped(lines), o);
}

// The draft went on to its end and back to the menu.
void expect_went_on(const ExeRun& run, const std::string& what) {
  EXPECT_FALSE(run.timed_out) << what;
  EXPECT_EQ(run.status, 0) << what;
  EXPECT_NE(run.output.find("H$= "), std::string::npos) << what << "\n" << run.output;
  EXPECT_NE(run.output.rfind("WEAVING MENU"), std::string::npos) << what << "\n" << run.output;
}

// A printer command that never ends: the program does not wait for it at
// its end for longer than the printer's patience.
TEST_F(PrinterFaults, ACommandThatNeverEndsIsNotWaitedFor) {
  ExeRun run = letter_draft(dir_, "|sleep 20", session("LETTERDR").lines);
  expect_went_on(run, "sleep");
  EXPECT_EQ(count_of(run.output, printer_message), 0) << run.output;
  EXPECT_LT(run.seconds, sanitized ? 20.0 : 6.0);
}

// A FIFO as the printer: nobody reading it is refused in the open; a reader
// that takes nothing is given up after three seconds.
TEST_F(PrinterFaults, AFifoThatTakesNothing) {
  ASSERT_EQ(mkfifo("unread", 0600), 0);
  ExeRun unread = letter_draft(dir_, "unread", session("LETTERDR").lines);
  expect_went_on(unread, "nobody reading");
  EXPECT_EQ(count_of(unread.output, printer_message + "CANNOT OPEN unread: NOTHING IS READING IT"),
            1)
      << unread.output;

  ASSERT_EQ(mkfifo("stalled", 0600), 0);
  os::Fd reader(open("stalled", O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  fcntl(reader.get(), F_SETPIPE_SZ, 4096);
  ExeRun stalled = letter_draft(dir_, "stalled", long_draft);
  expect_went_on(stalled, "stalled reader");
  EXPECT_EQ(count_of(stalled.output, printer_message + "THE PRINTER TOOK NOTHING IN 3 SECONDS"), 1)
      << stalled.output;
}

// A command that takes everything and then fails is reported: where the
// program switches, before the next program's screen, with a wait for
// Return; where the input ends, on standard error.
TEST_F(PrinterFaults, ACommandThatFailsAtTheEndIsReported) {
  const std::string failed = printer_message + "THE PRINTER COMMAND FAILED WITH STATUS 3";
  ExeRun run =
      letter_draft(dir_, "|cat >/dev/null; exit 3", session("LETTERDR").lines + Lines{"", "12"});
  expect_went_on(run, "exit 3");
  EXPECT_EQ(count_of(run.output, failed), 1) << run.output;
  size_t at = run.output.find(failed);
  EXPECT_NE(run.output.find("PRESS RETURN TO GO ON", at), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("ENTER YOUR SELECTED NUMBER? 12"), std::string::npos) << run.output;

  ExeRun closed = letter_draft(dir_, "|cat >/dev/null; exit 3", {"ROSE"});
  EXPECT_EQ(closed.status, 0);
  EXPECT_EQ(count_of(closed.output, "LETTERDR: " + failed + "\n"), 1) << closed.output;
}

// What a printer command writes itself (lp's request id, the shell's
// complaint) never reaches the screen; the first line of its error text is
// in the printer message.
TEST_F(PrinterFaults, TheCommandsOwnTextStaysOffTheScreen) {
  ExeRun talking =
      letter_draft(dir_, "|echo request id is 42; echo 'lp: no such printer' >&2; exit 1",
                   session("LETTERDR").lines);
  expect_went_on(talking, "talking");
  EXPECT_EQ(talking.output.find("request id"), std::string::npos) << talking.output;
  EXPECT_EQ(count_of(talking.output,
                     printer_message + "THE PRINTER COMMAND FAILED WITH STATUS 1: LP: NO SUCH"),
            1)
      << talking.output;
  EXPECT_EQ(talking.output.find("lp: "), std::string::npos) << talking.output;

  ExeRun missing = letter_draft(dir_, "|no-such-printer-command", session("LETTERDR").lines);
  expect_went_on(missing, "missing");
  EXPECT_EQ(missing.output.find("sh: "), std::string::npos) << missing.output;
  EXPECT_NE(missing.output.find("STATUS 127: "), std::string::npos) << missing.output;
  EXPECT_NE(missing.output.find("NOT FOUND"), std::string::npos) << missing.output;
}

}  // namespace
}  // namespace volan::reliability
