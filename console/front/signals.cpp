#include "console/front/signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace volan {

namespace {

std::atomic<int> ending{0};
std::atomic<bool> resized{false}, stop_asked{false}, continued{false};
int fatal_fd = -1;
termios fatal_termios{};
const char* fatal_leave = "";
volatile sig_atomic_t fatal_armed = 0;

extern "C" void on_ending(int sig) { ending = sig; }
extern "C" void on_resize(int) { resized = true; }
extern "C" void on_stop(int) { stop_asked = true; }
extern "C" void on_continue(int) { continued = true; }
extern "C" void on_fatal(int sig) {
  if (fatal_armed) {
    ssize_t ignored = write(fatal_fd, fatal_leave, std::strlen(fatal_leave));
    (void)ignored;
    tcsetattr(fatal_fd, TCSAFLUSH, &fatal_termios);
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

constexpr int held_back[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGWINCH};

void change_mask(int how) {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : held_back) sigaddset(&set, sig);
  sigprocmask(how, &set, nullptr);
}

}  // namespace

void block_signals() { change_mask(SIG_BLOCK); }
void unblock_signals() { change_mask(SIG_UNBLOCK); }

void install_signal_handlers(int fd, const termios* original, const char* leave) {
  fatal_fd = fd;
  if (original) fatal_termios = *original;
  fatal_leave = leave;
  fatal_armed = original != nullptr;
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  // No SA_RESTART: a waiting read wakes up.
  sa.sa_handler = on_ending;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &sa, nullptr);
  sa.sa_handler = on_resize;
  sigaction(SIGWINCH, &sa, nullptr);
  sa.sa_handler = on_stop;
  sigaction(SIGTSTP, &sa, nullptr);
  sa.sa_handler = on_continue;
  sigaction(SIGCONT, &sa, nullptr);
  sa.sa_handler = on_fatal;
  sa.sa_flags = SA_RESETHAND;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &sa, nullptr);
}

void disarm_fatal_restore() { fatal_armed = 0; }

int take_ending_signal() { return ending.exchange(0); }
bool take_resize() { return resized.exchange(false); }
bool take_stop() { return stop_asked.exchange(false); }
bool take_continue() { return continued.exchange(false); }

int wait_unless_signalled(pollfd& p, int timeout_ms) {
  sigset_t taken, was;
  sigemptyset(&taken);
  for (int sig : held_back) sigaddset(&taken, sig);
  sigaddset(&taken, SIGCONT);
  sigprocmask(SIG_BLOCK, &taken, &was);
  int r = -1, why = EINTR;
  if (!ending && !resized && !stop_asked && !continued) {
    sigset_t during = was;
    for (int sig : held_back) sigdelset(&during, sig);
    sigdelset(&during, SIGCONT);
    timespec limit{timeout_ms / 1000, timeout_ms % 1000 * 1000000L};
    r = ppoll(&p, 1, timeout_ms < 0 ? nullptr : &limit, &during);
    why = errno;
  }
  sigprocmask(SIG_SETMASK, &was, nullptr);
  errno = why;
  return r;
}

void stop_now() {
  // SIGTSTP with its own action, so a shell without job control (an
  // orphaned process group) is not left with a stopped program. The whole
  // process group stops, as Ctrl-Z stops a job: a script that started the
  // program and waits for it stops too, so the shell gets the terminal back.
  struct sigaction dfl {
  }, old{};
  sigemptyset(&dfl.sa_mask);
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &dfl, &old);
  sigset_t set, was;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, &was);
  kill(0, SIGTSTP);
  // Here again after SIGCONT.
  sigprocmask(SIG_SETMASK, &was, nullptr);
  sigaction(SIGTSTP, &old, nullptr);
}

}  // namespace volan
