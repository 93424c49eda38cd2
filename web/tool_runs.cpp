#include "web/tool_runs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

namespace volan::web {

void ToolRuns::run(const std::vector<std::string>& args, std::function<void(bool)> done) {
  std::vector<std::string> a = args;
  std::vector<char*> argv;
  for (std::string& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    done(false);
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
  auto timer = std::make_shared<boost::asio::steady_timer>(io_, time_);
  auto finished = std::make_shared<bool>(false);
  timer->async_wait([pid, finished](boost::system::error_code ec) {
    if (!ec && !*finished) kill(-pid, SIGKILL);
  });
  children_.watch(pid, [timer, finished, done = std::move(done)](int status) {
    *finished = true;
    timer->cancel();
    done(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  });
}

}  // namespace volan::web
