#include "web/tool_runs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace volan::web {

struct ToolRuns::Run {
  Run(boost::asio::io_context& io, std::vector<std::string> a, std::function<void(bool)> d)
      : argv(std::move(a)), done(std::move(d)), timer(io) {}
  std::vector<std::string> argv;
  std::function<void(bool)> done;
  boost::asio::steady_timer timer;
  pid_t pid = -1;  // once started
  bool finished = false;
  void finish(bool ok) {
    if (finished) return;
    finished = true;
    timer.cancel();
    done(ok);
  }
};

void ToolRuns::run(const std::vector<std::string>& argv, std::function<void(bool)> done) {
  auto run = std::make_shared<Run>(io_, argv, std::move(done));
  run->timer.expires_after(time_);
  run->timer.async_wait([this, weak = std::weak_ptr<Run>(run)](boost::system::error_code ec) {
    auto r = weak.lock();
    if (ec || !r || r->finished) return;
    if (r->pid > 0) {
      kill(-r->pid, SIGKILL);  // its exit, reaped, ends it
      return;
    }
    std::erase(waiting_, r);  // it never had its turn
    r->finish(false);
  });
  waiting_.push_back(run);
  next();
}

void ToolRuns::next() {
  while (running_ < at_once_ && !waiting_.empty()) {
    std::shared_ptr<Run> r = waiting_.front();
    waiting_.pop_front();
    start(r);
  }
}

void ToolRuns::start(const std::shared_ptr<Run>& run) {
  std::vector<std::string> a = run->argv;
  std::vector<char*> argv;
  for (std::string& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    run->finish(false);
    return;
  }
  if (pid == 0) {
    become_own_group();
    int null = open("/dev/null", O_RDWR);
    if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0) _exit(127);
    close_descriptors_from(3);
#if !defined(__SANITIZE_ADDRESS__)
    // (A sanitizer's shadow memory is address space far beyond any limit.)
    set_limit(RLIMIT_AS, memory_);
#endif
    set_limit(RLIMIT_CPU, 60);
    set_limit(RLIMIT_FSIZE, file_);
    execv(argv[0], argv.data());
    _exit(127);
  }
  setpgid(pid, pid);
  run->pid = pid;
  ++running_;
  children_.watch(pid, [this, run](int status) {
    --running_;
    run->finish(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    next();
  });
}

}  // namespace volan::web
