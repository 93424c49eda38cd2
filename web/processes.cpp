#include "web/processes.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

namespace volan::web {

Children::Children(boost::asio::io_context& io) : signal_(io, SIGCHLD) { reap(); }

void Children::watch(pid_t pid, std::function<void(int)> on_exit) {
  watched_[pid] = std::move(on_exit);
}

void Children::reap() {
  signal_.async_wait([this](boost::system::error_code ec, int) {
    if (ec) return;
    int status = 0;
    pid_t pid;
    while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
      auto it = watched_.find(pid);
      if (it == watched_.end()) continue;
      auto on_exit = std::move(it->second);
      watched_.erase(it);
      on_exit(status);
    }
    reap();
  });
}

void become_own_group() {
  setpgid(0, 0);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig : {SIGINT, SIGTERM, SIGCHLD, SIGPIPE, SIGHUP}) signal(sig, SIG_DFL);
}

void close_descriptors_from(int first) {
  if (close_range(static_cast<unsigned>(first), ~0U, 0) == 0) return;
  // A kernel without close_range: every descriptor the limits allow.
  rlimit l{};
  rlim_t top = getrlimit(RLIMIT_NOFILE, &l) == 0 ? std::max(l.rlim_cur, l.rlim_max) : 1 << 20;
  if (top == RLIM_INFINITY || top > (1 << 20)) top = 1 << 20;
  for (rlim_t fd = static_cast<rlim_t>(first); fd < top; ++fd) close(static_cast<int>(fd));
}

void set_limit(int resource, rlim_t value) {
  rlimit l{value, value};
  setrlimit(resource, &l);
}

}  // namespace volan::web
