#include "console/front/printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include "console/testing/temp_folder.h"

namespace volan {
namespace {

class PrinterSetting : public test_support::InTempFolder {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);  // as every program runs
    InTempFolder::SetUp();
  }
  void TearDown() override {
    unsetenv("VOLAN_PRINTER");
    InTempFolder::TearDown();
  }
  static std::string read(const std::string& file) { return test_support::read_file(file); }
};

// A printer command that fails before it takes anything is reported by the
// write itself, however quickly the bytes fitted into its input, and by every
// later one.
TEST_F(PrinterSetting, AFailingCommandIsReportedByTheWrite) {
  struct {
    const char* setting;
    const char* reason;
  } cases[] = {
      {"|exit 3", "FAILED WITH STATUS 3"},
      {"|false", "FAILED WITH STATUS 1"},
      {"|no-such-printer-command 2>/dev/null", "FAILED WITH STATUS 127"},
      {"|kill -9 $$", "STOPPED"},
      {"|true", "ENDED BEFORE TAKING EVERYTHING"},
  };
  for (const auto& c : cases) {
    setenv("VOLAN_PRINTER", c.setting, 1);
    Printer printer;
    std::string error;
    EXPECT_EQ(printer.write("ROSEPATH\r\n", error), PrinterResult::failed) << c.setting;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.setting << ": " << error;
    error.clear();
    EXPECT_EQ(printer.write("MORE\r\n", error), PrinterResult::failed) << c.setting;
    EXPECT_FALSE(error.empty()) << c.setting;
  }
}

TEST_F(PrinterSetting, AWorkingCommandGetsEveryByteWithoutWaiting) {
  setenv("VOLAN_PRINTER", ("|cat > " + path("out.prn")).c_str(), 1);
  std::string bytes;
  for (int i = 0; i < 2000; ++i)
    bytes += "ROW " + std::to_string(i) +
             "\x1b"
             "E\b\r\n";
  const size_t piece = bytes.size() / 20;
  auto start = std::chrono::steady_clock::now();
  {
    Printer printer;
    std::string error;
    for (size_t i = 0; i < 20; ++i)
      ASSERT_EQ(printer.write(bytes.substr(i * piece, piece), error), PrinterResult::sent) << error;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
  EXPECT_EQ(read(path("out.prn")), bytes.substr(0, 20 * piece));
}

// The command runs as a shell would run it: a broken pipe ends it, although
// the program itself ignores one.
TEST_F(PrinterSetting, TheCommandGetsTheUsualSignals) {
  setenv("VOLAN_PRINTER",
         ("|cat > /dev/null; grep SigIgn /proc/self/status > " + path("sig")).c_str(), 1);
  {
    Printer printer;
    std::string error;
    printer.write("X\r\n", error);
  }
  std::string line = read(path("sig"));
  ASSERT_GE(line.size(), 8u) << line;
  unsigned long long ignored = std::stoull(line.substr(line.find(':') + 1), nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << line;
}

TEST_F(PrinterSetting, AFileIsAppendedTo) {
  std::ofstream(path("p.prn"), std::ios::binary) << "EARLIER\r\n";
  setenv("VOLAN_PRINTER", path("p.prn").c_str(), 1);
  {
    Printer printer;
    std::string error;
    ASSERT_EQ(printer.write("NOW\r\n", error), PrinterResult::sent) << error;
  }
  EXPECT_EQ(read(path("p.prn")), "EARLIER\r\nNOW\r\n");
}

}  // namespace
}  // namespace volan

namespace volan {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Runs `f`; a call that has not returned after a few seconds would never
// return, and stops the whole test binary.
template <typename F>
void bounded(F f) {
  auto done = std::async(std::launch::async, f);
  if (done.wait_for(10s) != std::future_status::ready) {
    std::fprintf(stderr, "the printer waited without bound\n");
    std::_Exit(1);
  }
  done.get();
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A FIFO whose reader never reads, with the smallest buffer a pipe has.
class StalledFifo {
 public:
  explicit StalledFifo(const std::string& path) {
    mkfifo(path.c_str(), 0600);
    reader_.reset(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    fcntl(reader_.get(), F_SETPIPE_SZ, 4096);
  }

 private:
  os::Fd reader_;
};

class StalledPrinter : public PrinterSetting {};

// A FIFO that nobody reads is refused in the open, which does not wait.
TEST_F(StalledPrinter, AFifoNobodyReadsIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  setenv("VOLAN_PRINTER", "fifo", 1);
  bounded([] {
    Printer printer(300ms);
    std::string error;
    EXPECT_EQ(printer.write("ROSE\r\n", error), PrinterResult::failed);
    EXPECT_EQ(error, "CANNOT OPEN fifo: NOTHING IS READING IT");
  });
}

// A printer that takes nothing is given up after the patience, and later
// writes fail at once; a file printer and a command alike.
TEST_F(StalledPrinter, APrinterThatTakesNothingIsGivenUp) {
  StalledFifo fifo(path("fifo"));
  for (std::string setting : {path("fifo"), std::string("|sleep 3")}) {
    setenv("VOLAN_PRINTER", setting.c_str(), 1);
    bounded([&] {
      Printer printer(300ms);
      std::string error;
      auto start = Clock::now();
      EXPECT_EQ(printer.write(std::string(200000, 'X'), error), PrinterResult::failed) << setting;
      EXPECT_EQ(error, "THE PRINTER TOOK NOTHING IN 1 SECOND") << setting;
      EXPECT_LT(seconds_since(start), 2.0) << setting;
      start = Clock::now();
      error.clear();
      EXPECT_EQ(printer.write("MORE\r\n", error), PrinterResult::failed) << setting;
      EXPECT_EQ(error, "THE PRINTER TOOK NOTHING IN 1 SECOND") << setting;
      EXPECT_LT(seconds_since(start), 0.1) << setting;
      printer.abandon();
    });
  }
}

// Asked to stop (Ctrl-C, a signal) while it waits, the printer stops waiting.
TEST_F(StalledPrinter, AStopEndsTheWait) {
  StalledFifo fifo(path("fifo"));
  setenv("VOLAN_PRINTER", path("fifo").c_str(), 1);
  bounded([] {
    Printer printer(5s);
    int asked = 0;
    auto stop = [&] { return ++asked > 3; };
    std::string error;
    auto start = Clock::now();
    EXPECT_EQ(printer.write(std::string(200000, 'X'), error, stop), PrinterResult::interrupted);
    EXPECT_LT(seconds_since(start), 1.0);
  });
  setenv("VOLAN_PRINTER", "|sleep 3", 1);
  bounded([] {
    Printer printer(5s);
    std::string error;
    ASSERT_EQ(printer.write("ROSE\r\n", error), PrinterResult::sent) << error;
    int asked = 0;
    auto start = Clock::now();
    EXPECT_EQ(printer.close(error, [&] { return ++asked > 3; }), PrinterResult::interrupted);
    EXPECT_LT(seconds_since(start), 1.0);
  });
}

// A command that closes its input and ends a moment later is reported by
// how it ended, not by the broken pipe a write finds first.
TEST_F(PrinterSetting, ACommandThatLetsGoOfItsInputIsReportedByHowItEnds) {
  setenv("VOLAN_PRINTER", "|exec 0<&-; sleep 0.7; exit 4", 1);
  bounded([] {
    Printer printer;
    std::string error;
    printer.write("ROSE\r\n", error);  // taken into the pipe, or not: either way
    std::this_thread::sleep_for(100ms);
    error.clear();
    EXPECT_EQ(printer.write("PATH\r\n", error), PrinterResult::failed);
    EXPECT_EQ(error, "THE PRINTER COMMAND FAILED WITH STATUS 4");
  });
}

// Closing gives a printer command the patience to end and checks how it
// ended; one that goes on longer is left to finish on its own.
TEST_F(PrinterSetting, ClosingChecksHowTheCommandEnded) {
  struct {
    const char* setting;
    PrinterResult result;
    const char* error;
  } cases[] = {
      {"|cat > /dev/null", PrinterResult::sent, ""},
      {"|cat > /dev/null; exit 3", PrinterResult::failed,
       "THE PRINTER COMMAND FAILED WITH STATUS 3"},
      {"|cat > /dev/null; kill -9 $$", PrinterResult::failed,
       "THE PRINTER COMMAND WAS STOPPED: KILLED"},
      {"|cat > /dev/null; sleep 3", PrinterResult::sent, ""},
  };
  for (const auto& c : cases) {
    setenv("VOLAN_PRINTER", c.setting, 1);
    bounded([&] {
      Printer printer(300ms);
      std::string error;
      ASSERT_EQ(printer.write("ROSE\r\n", error), PrinterResult::sent) << c.setting;
      auto start = Clock::now();
      EXPECT_EQ(printer.close(error), c.result) << c.setting;
      EXPECT_EQ(error, c.error) << c.setting;
      EXPECT_LT(seconds_since(start), 1.0) << c.setting;
    });
  }
}

// The program's own standard output and error, caught in a file while `f`
// runs.
template <typename F>
std::string own_output(const std::string& file, F f) {
  std::fflush(stdout);
  std::fflush(stderr);
  int out = dup(1), err = dup(2);
  int caught = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(caught, 1);
  dup2(caught, 2);
  close(caught);
  f();
  dup2(out, 1);
  dup2(err, 2);
  close(out);
  close(err);
  return test_support::read_file(file);
}

// A printer command's output goes nowhere and its error text to the
// message, never onto the screen; the message shows the first line of it.
TEST_F(PrinterSetting, TheCommandWritesNothingOnTheScreen) {
  struct {
    const char* setting;
    const char* error;
  } cases[] = {
      {"|echo request id is 42; echo 'lp: printer on fire' >&2; echo more >&2; "
       "cat >/dev/null; exit 1",
       "THE PRINTER COMMAND FAILED WITH STATUS 1: LP: PRINTER ON FIRE"},
      {"|echo 'caf\xC3\xA9 \x01 gone' >&2; cat >/dev/null; exit 2",
       "THE PRINTER COMMAND FAILED WITH STATUS 2: CAF\x82 ? GONE"},
      {"|printf '%0100d' 0 >&2; cat >/dev/null; exit 4",
       "THE PRINTER COMMAND FAILED WITH STATUS 4: 00000000000000000000000000000000000000000000"
       "000000000000000000000000000000000..."},
      {"|cat >/dev/null; exit 5", "THE PRINTER COMMAND FAILED WITH STATUS 5"},
  };
  for (const auto& c : cases) {
    setenv("VOLAN_PRINTER", c.setting, 1);
    std::string error;
    std::string shown = own_output(path("own"), [&] {
      Printer printer(1s);
      printer.write("ROSE\r\n", error);
      printer.close(error);
    });
    EXPECT_EQ(shown, "") << c.setting;
    EXPECT_EQ(error, c.error) << c.setting;
  }
  // A command that is not there says so in the message.
  setenv("VOLAN_PRINTER", "|no-such-printer-command", 1);
  std::string error;
  std::string shown = own_output(path("own"), [&] {
    Printer printer(1s);
    printer.write("ROSE\r\n", error);
  });
  EXPECT_EQ(shown, "");
  EXPECT_NE(error.find("FAILED WITH STATUS 127: "), std::string::npos) << error;
  EXPECT_NE(error.find("NOT FOUND"), std::string::npos) << error;
}

}  // namespace
}  // namespace volan
