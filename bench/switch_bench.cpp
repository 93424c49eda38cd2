// How long a program switch takes, side by side with bare C programs,
// measured in turns in the same run so that the load of the machine falls on
// both alike. Each benchmark reports the medians of both and `ratio`, the
// switch's median over the bare one's.
//   BM_SwitchTo...: from the moment a program hands over its screen and
//     execs the next one until that program's first byte reaches the
//     terminal, against a fork and exec of a program writing one byte.
//   BM_MenuChoiceToFirstScreen: as the weaver waits, from the Return that
//     chooses DALWICK in the menu (in a pseudo-terminal of 80 x 25) until
//     the last byte of DALWICK's first screen has reached the terminal,
//     against a bare program that, at a Return, execs another printing one
//     line, until that line has reached the terminal.
// Run: build/bench/switch_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/front/handover.h"

namespace {

std::string program(const char* name) {
  const char* dir = std::getenv("VOLAN_BIN");
  return std::string(dir ? dir : VOLAN_BIN_DIR) + "/" + name;
}

// Seconds from the start of the exec until the first byte the program
// writes, in a pseudo-terminal or a pipe; negative when it could not be run.
double first_output(const std::string& path, const char* name, bool terminal, bool handover) {
  int master = -1, slave = -1;
  int out[2] = {-1, -1}, in[2] = {-1, -1};
  auto close_all = [&] {
    for (int f : {master, slave, out[0], out[1], in[0], in[1]})
      if (f >= 0) close(f);
  };
  if (terminal ? openpty(&master, &slave, nullptr, nullptr, nullptr) != 0
               : pipe(out) != 0 || pipe(in) != 0) {
    close_all();
    return -1;
  }
  auto start = std::chrono::steady_clock::now();
  int fd = -1;
  if (handover) {
    volan::Handover h;
    h.terminal = terminal;
    h.saved_termios = terminal && tcgetattr(slave, &h.original) == 0;
    fd = volan::write_handover(h);
  }
  // The environment is made before the fork: a switching program sets it in
  // its own memory, where the child here would copy pages of the parent's.
  std::string variable;
  std::vector<char*> env;
  std::string prefix = std::string(volan::handover_variable) + "=";
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).substr(0, prefix.size()) != prefix) env.push_back(*e);
  if (fd >= 0) {
    variable = prefix + std::to_string(fd);
    env.push_back(variable.data());
  }
  env.push_back(nullptr);
  char* argv[] = {const_cast<char*>(name), nullptr};
  pid_t pid = fork();
  if (pid == 0) {
    int i = terminal ? slave : in[0], o = terminal ? slave : out[1];
    dup2(i, 0);
    dup2(o, 1);
    execve(path.c_str(), argv, env.data());
    _exit(127);
  }
  if (fd >= 0) close(fd);
  if (pid < 0) {  // never kill(-1): that would signal every process there is
    close_all();
    return -1;
  }
  int watch = terminal ? master : out[0];
  pollfd p{watch, POLLIN, 0};
  int ready = poll(&p, 1, 5000);
  auto end = std::chrono::steady_clock::now();
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close_all();
  if (ready != 1) return -1;
  return std::chrono::duration<double>(end - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Each iteration times `measured` (its time the iteration's) and `bare`
// beside it; the medians of both and their ratio are the counters. A time
// below 0 is a run that failed, which ends the benchmark with its words.
template <class Measured, class Bare>
void measure_against_bare(benchmark::State& state, Measured measured, Bare bare,
                          const char* measured_failed, const char* bare_failed) {
  std::vector<double> switches, bares;
  for (auto _ : state) {
    double s = measured();
    double b = bare();
    if (s < 0 || b < 0) {
      state.SkipWithError(s < 0 ? measured_failed : bare_failed);
      break;
    }
    state.SetIterationTime(s);
    switches.push_back(s);
    bares.push_back(b);
  }
  double ms = median(switches) * 1e3, bare_ms = median(bares) * 1e3;
  state.counters["switch_ms"] = ms;
  state.counters["bare_exec_ms"] = bare_ms;
  state.counters["ratio"] = bare_ms > 0 ? ms / bare_ms : 0;
}

void switch_to(benchmark::State& state, const char* name, bool terminal) {
  std::string path = program(name);
  std::string bare = std::string(VOLAN_BENCH_DIR) + "/bare_exec";
  measure_against_bare(
      state, [&] { return first_output(path, name, terminal, true); },
      [&] { return first_output(bare, "bare_exec", terminal, false); }, "the program did not start",
      "bare_exec did not start");
}

// A program in a pseudo-terminal of 80 x 25 that takes control sequences;
// killed when done with.
class InTerminal {
 public:
  InTerminal(const std::string& path, std::vector<std::string> args) {
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &ws) != 0) return;
    std::vector<std::string> keep = {"TERM=xterm-256color"};
    for (char** e = environ; *e; ++e) {
      std::string_view v(*e);
      if (v.rfind("TERM=", 0) != 0 && v.rfind("COLORTERM=", 0) != 0 &&
          v.rfind(volan::handover_variable, 0) != 0)
        keep.emplace_back(v);
    }
    std::vector<char*> env, argv;
    for (std::string& v : keep) env.push_back(v.data());
    env.push_back(nullptr);
    args.insert(args.begin(), path.substr(path.rfind('/') + 1));
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
      dup2(slave, 0);
      dup2(slave, 1);
      dup2(slave, 2);
      execve(path.c_str(), argv.data(), env.data());
      _exit(127);
    }
    close(slave);
  }
  ~InTerminal() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool running() const { return pid_ > 0 && master_ >= 0; }
  void type(std::string_view bytes) {
    if (write(master_, bytes.data(), bytes.size()) < 0) pid_ = pid_;
  }
  // Reads what the program writes until `enough` says so, or until nothing
  // has come for `quiet_ms`; false when it never said so.
  template <class Enough>
  bool read_until(std::string& got, Enough enough, int quiet_ms = 5000) {
    while (!enough(got)) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, quiet_ms) != 1) return false;
      char buf[65536];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return false;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
};

// Seconds from typing `choice` to the program (once `ready` shows in what it
// wrote) until `bytes` more bytes have come; with `bytes` 0 (finding out)
// until nothing comes for half a second, `bytes` then set to how many came.
double typed_to_shown(const std::string& path, std::vector<std::string> args,
                      const std::string& ready, const std::string& choice, std::size_t& bytes) {
  InTerminal t(path, std::move(args));
  if (!t.running()) return -1;
  std::string got;
  if (!t.read_until(got, [&](const std::string& g) { return g.find(ready) != g.npos; })) return -1;
  t.read_until(
      got, [](const std::string&) { return false; }, 50);  // the rest of that frame
  got.clear();
  auto start = std::chrono::steady_clock::now();
  t.type(choice);
  if (bytes == 0) {
    t.read_until(
        got, [](const std::string&) { return false; }, 500);
    bytes = got.size();
    return bytes > 0 ? 0 : -1;
  }
  if (!t.read_until(got, [&](const std::string& g) { return g.size() >= bytes; })) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_MenuChoiceToFirstScreen(benchmark::State& state) {
  std::string menu = program("VOLAN");
  std::string bare = std::string(VOLAN_BENCH_DIR) + "/bare_exec";
  std::size_t screen_bytes = 0, line_bytes = 0;
  if (typed_to_shown(menu, {}, "ENTER YOUR SELECTED NUMBER?", "5\r", screen_bytes) < 0 ||
      typed_to_shown(bare, {"wait", bare}, "?", "\r", line_bytes) < 0) {
    state.SkipWithError("the menu or bare_exec did not start");
    return;
  }
  measure_against_bare(
      state,
      [&] { return typed_to_shown(menu, {}, "ENTER YOUR SELECTED NUMBER?", "5\r", screen_bytes); },
      [&] {
        return typed_to_shown(bare, {"wait", bare}, "?", "\r", line_bytes);
      },
      "DALWICK's first screen did not come", "no line came");
  state.counters["screen_bytes"] = static_cast<double>(screen_bytes);
}

void BM_SwitchToMenuInTerminal(benchmark::State& s) { switch_to(s, "VOLAN", true); }
void BM_SwitchToMenuPlain(benchmark::State& s) { switch_to(s, "VOLAN", false); }
void BM_SwitchToDrawdownInTerminal(benchmark::State& s) { switch_to(s, "DALWICK", true); }
BENCHMARK(BM_SwitchToMenuInTerminal)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchToMenuPlain)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchToDrawdownInTerminal)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuChoiceToFirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
