#include "console/front/printer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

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
    EXPECT_FALSE(printer.write("ROSEPATH\r\n", error)) << c.setting;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.setting << ": " << error;
    error.clear();
    EXPECT_FALSE(printer.write("MORE\r\n", error)) << c.setting;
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
      ASSERT_TRUE(printer.write(bytes.substr(i * piece, piece), error)) << error;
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
    ASSERT_TRUE(printer.write("NOW\r\n", error)) << error;
  }
  EXPECT_EQ(read(path("p.prn")), "EARLIER\r\nNOW\r\n");
}

}  // namespace
}  // namespace volan
