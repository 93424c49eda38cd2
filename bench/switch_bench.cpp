// How long a program switch takes: from the moment a program hands over its
// screen and execs the next one until that program's first frame reaches the
// terminal. Run: build/bench/switch_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "console/front/handover.h"

namespace {

std::string program(const char* name) {
  const char* dir = std::getenv("VOLAN_BIN");
  return std::string(dir ? dir : VOLAN_BIN_DIR) + "/" + name;
}

void switch_to(benchmark::State& state, const char* name, bool terminal) {
  std::string path = program(name);
  for (auto _ : state) {
    int master = -1, slave = -1;
    int out[2] = {-1, -1}, in[2] = {-1, -1};
    auto close_all = [&] {
      for (int f : {master, slave, out[0], out[1], in[0], in[1]})
        if (f >= 0) close(f);
    };
    if (terminal ? openpty(&master, &slave, nullptr, nullptr, nullptr) != 0
                 : pipe(out) != 0 || pipe(in) != 0) {
      state.SkipWithError(terminal ? "openpty" : "pipe");
      close_all();
      break;
    }
    volan::Handover h;
    h.terminal = terminal;
    h.saved_termios = terminal && tcgetattr(slave, &h.original) == 0;
    auto start = std::chrono::steady_clock::now();
    int fd = volan::write_handover(h);
    pid_t pid = fork();
    if (pid == 0) {
      int i = terminal ? slave : in[0], o = terminal ? slave : out[1];
      dup2(i, 0);
      dup2(o, 1);
      setenv(volan::handover_variable, std::to_string(fd).c_str(), 1);
      execl(path.c_str(), name, nullptr);
      _exit(127);
    }
    close(fd);
    if (pid < 0) {  // never kill(-1): that would signal every process there is
      state.SkipWithError("fork");
      close_all();
      break;
    }
    int watch = terminal ? master : out[0];
    pollfd p{watch, POLLIN, 0};
    poll(&p, 1, 5000);
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close_all();
  }
}

void BM_SwitchToMenuInTerminal(benchmark::State& s) { switch_to(s, "VOLAN", true); }
void BM_SwitchToMenuPlain(benchmark::State& s) { switch_to(s, "VOLAN", false); }
BENCHMARK(BM_SwitchToMenuInTerminal)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchToMenuPlain)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
