// Tools run as the server runs them, shell scripts standing in for the tools.
#include "web/tool_runs.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <thread>

#include "console/testing/temp_folder.h"

namespace volan::web {
namespace {

using namespace std::chrono_literals;

class ToolRunsTest : public test_support::InTempFolder {
 protected:
  // What `done` got, or nullopt when it was not called within a minute.
  std::optional<bool> run(const std::vector<std::string>& argv, std::size_t file_bytes = 1 << 20,
                          std::chrono::seconds time = 30s) {
    ToolRuns tools(io_, children_, std::size_t{1} << 30, file_bytes, time);
    std::optional<bool> result;
    tools.run(argv, [&](bool ok) { result = ok; });
    auto until = std::chrono::steady_clock::now() + 60s;
    while (!result && std::chrono::steady_clock::now() < until) io_.run_one_for(100ms);
    return result;
  }
  std::vector<std::string> sh(const std::string& script) { return {"/bin/sh", "-c", script}; }
  bool run_until_reaped() {
    auto until = std::chrono::steady_clock::now() + 30s;
    while (children_.watched() > 0 && std::chrono::steady_clock::now() < until)
      io_.run_one_for(100ms);
    return children_.watched() == 0;
  }

  boost::asio::io_context io_;
  Children children_{io_};
};

TEST_F(ToolRunsTest, DoneTellsWhetherTheToolSucceeded) {
  EXPECT_EQ(run({"/bin/true"}), true);
  EXPECT_EQ(run({"/bin/false"}), false);
  EXPECT_EQ(run({path("no-such-tool")}), false);
  // Standard input is empty, standard output goes nowhere.
  EXPECT_EQ(run(sh("test \"$(cat)\" = '' && echo lost")), true);
  EXPECT_EQ(children_.watched(), 0u);
}

TEST_F(ToolRunsTest, AToolWritingPastItsFileLimitFails) {
  EXPECT_EQ(run(sh("head -c 1000 /dev/zero > " + path("small")), 4096), true);
  EXPECT_EQ(run(sh("head -c 10000 /dev/zero > " + path("big")), 4096), false);
}

TEST_F(ToolRunsTest, AToolTakingTooLongIsKilledWithWhatItStarted) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run(sh("sleep 120 & echo $! > " + path("started") + "; wait"), 1 << 20, 1s), false);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
  std::ifstream in(path("started"));
  pid_t started = 0;
  ASSERT_TRUE(in >> started);
  // Gone, or a zombie waiting for its new parent.
  for (int i = 0; i < 100; ++i) {
    std::ifstream stat("/proc/" + std::to_string(started) + "/stat");
    std::string pid, name, state;
    if (!(stat >> pid >> name >> state) || state == "Z") return;
    std::this_thread::sleep_for(100ms);
  }
  ADD_FAILURE() << "the tool's own child still runs";
  kill(started, SIGKILL);
}

TEST_F(ToolRunsTest, AtMostTwoRunAtOnceAndTheOthersWaitWithinTheirTime) {
  ToolRuns tools(io_, children_, std::size_t{1} << 30, 1 << 20, 30s);
  // Each notes when it starts and ends in one log.
  std::string log = path("log");
  std::vector<std::optional<bool>> results(5);
  for (int i = 0; i < 5; ++i)
    tools.run(sh("echo + >> " + log + "; sleep 0.3; echo - >> " + log),
              [&results, i](bool ok) { results[i] = ok; });
  EXPECT_EQ(tools.running(), 2u);
  EXPECT_EQ(tools.waiting(), 3u);
  auto all_done = [&] {
    for (const auto& r : results)
      if (!r) return false;
    return true;
  };
  auto until = std::chrono::steady_clock::now() + 60s;
  while (!all_done() && std::chrono::steady_clock::now() < until) io_.run_one_for(100ms);
  for (const auto& r : results) EXPECT_EQ(r, true);
  int at_once = 0, most = 0;
  for (char c : test_support::read_file(log)) {
    if (c == '+') most = std::max(most, ++at_once);
    if (c == '-') --at_once;
  }
  EXPECT_EQ(most, 2);

  // Behind two that outlast its time, a third is given up when its time has passed.
  ToolRuns short_time(io_, children_, std::size_t{1} << 30, 1 << 20, 1s);
  std::vector<std::optional<bool>> late(3);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) short_time.run(sh("sleep 30"), [&late, i](bool ok) { late[i] = ok; });
  until = std::chrono::steady_clock::now() + 60s;
  while (!(late[0] && late[1] && late[2]) && std::chrono::steady_clock::now() < until)
    io_.run_one_for(100ms);
  for (const auto& r : late) EXPECT_EQ(r, false);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
  EXPECT_TRUE(run_until_reaped());
}

}  // namespace
}  // namespace volan::web
