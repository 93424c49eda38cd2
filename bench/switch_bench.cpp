// How long a program switch takes: from the moment a program hands over its
// screen and execs the next one until that program's first frame reaches the
// terminal, side by side with a bare exec of a trivial C program (fork, exec,
// one byte written), measured in turns in the same run so that the load of
// the machine falls on both alike. Each benchmark reports the medians of
// both and `ratio`, the switch's median over the bare exec's.
// Run: build/bench/switch_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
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

void switch_to(benchmark::State& state, const char* name, bool terminal) {
  std::string path = program(name);
  std::string bare = std::string(VOLAN_BENCH_DIR) + "/bare_exec";
  std::vector<double> switches, execs;
  for (auto _ : state) {
    double s = first_output(path, name, terminal, true);
    double b = first_output(bare, "bare_exec", terminal, false);
    if (s < 0 || b < 0) {
      state.SkipWithError(s < 0 ? "the program did not start" : "bare_exec did not start");
      break;
    }
    state.SetIterationTime(s);
    switches.push_back(s);
    execs.push_back(b);
  }
  double ms = median(switches) * 1e3, bare_ms = median(execs) * 1e3;
  state.counters["switch_ms"] = ms;
  state.counters["bare_exec_ms"] = bare_ms;
  state.counters["ratio"] = bare_ms > 0 ? ms / bare_ms : 0;
}

void BM_SwitchToMenuInTerminal(benchmark::State& s) { switch_to(s, "VOLAN", true); }
void BM_SwitchToMenuPlain(benchmark::State& s) { switch_to(s, "VOLAN", false); }
void BM_SwitchToDrawdownInTerminal(benchmark::State& s) { switch_to(s, "DALWICK", true); }
BENCHMARK(BM_SwitchToMenuInTerminal)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchToMenuPlain)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchToDrawdownInTerminal)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
