#include "console/front/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "os/posix.h"

extern char** environ;

namespace volan {

namespace {

// How long a printer command may leave sent bytes untaken before the program
// goes on without knowing whether it works.
constexpr auto take_time = std::chrono::milliseconds(500);

// Messages are in the suite's capitals; names stay as the weaver gave them.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

bool Printer::open(std::string& error) {
  const char* setting = std::getenv("VOLAN_PRINTER");
  std::string target = setting && *setting ? setting : "printer.prn";
  if (target[0] == '|') return start_command(target.substr(1), error);
  fd_ = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    error = "CANNOT OPEN " + target + ": " + upper(std::strerror(errno));
    return false;
  }
  return true;
}

// The weaver's own printer command, run by the shell as the setting says,
// with the printer bytes as its input. Its process is kept, so that its end
// is seen even when no later write would notice it.
bool Printer::start_command(const std::string& command, std::string& error) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    error = "CANNOT START " + command + ": " + upper(std::strerror(errno));
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  // The command gets the signals as a shell would give them: the suite's
  // own ignoring of a broken pipe is not handed on.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t pid = -1;
  int failed =
      posix_spawn(&pid, "/bin/sh", &actions, &attributes, const_cast<char**>(argv), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[0]);
  if (failed != 0) {
    ::close(ends[1]);
    error = "CANNOT START " + command + ": " + upper(std::strerror(failed));
    return false;
  }
  fd_ = ends[1];
  command_ = true;
  pid_ = pid;
  ended_ = false;
  return true;
}

bool Printer::write_all(int fd, std::string_view bytes, std::string& error) {
  int why = os::write_all(fd, bytes);
  if (why == 0) return true;
  if (command_ && command_has_ended())
    error = command_end_reason();
  else
    error = std::string(command_ ? "THE PRINTER COMMAND STOPPED: " : "CANNOT WRITE: ") +
            upper(std::strerror(why));
  return false;
}

// Whether the command's shell has ended; reaps it the first time.
bool Printer::command_has_ended() {
  if (ended_) return true;
  if (pid_ < 0) return false;
  int status = 0;
  pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == 0) return false;
  ended_ = true;
  status_ = r == pid_ ? status : 0;
  pid_ = -1;
  return true;
}

std::string Printer::command_end_reason() const {
  if (WIFEXITED(status_) && WEXITSTATUS(status_) != 0)
    return "THE PRINTER COMMAND FAILED WITH STATUS " + std::to_string(WEXITSTATUS(status_));
  if (WIFSIGNALED(status_))
    return "THE PRINTER COMMAND WAS STOPPED: " + upper(strsignal(WTERMSIG(status_)));
  return "THE PRINTER COMMAND ENDED BEFORE TAKING EVERYTHING";
}

// Waits until the command has read what was sent, or has ended. A command
// that ends with bytes left unread, or with a failure, has not printed them.
bool Printer::wait_until_taken(std::string& error) {
  auto give_up = std::chrono::steady_clock::now() + take_time;
  for (;;) {
    int unread = 0;
    if (ioctl(fd_, FIONREAD, &unread) != 0) return true;
    bool ended = command_has_ended();
    if (ended &&
        (unread > 0 || WIFSIGNALED(status_) || (WIFEXITED(status_) && WEXITSTATUS(status_) != 0))) {
      error = command_end_reason();
      return false;
    }
    if (unread == 0 || ended) return true;
    if (std::chrono::steady_clock::now() >= give_up) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

bool Printer::write(std::string_view bytes, std::string& error) {
  if (fd_ < 0 && !open(error)) return false;
  if (!command_) return write_all(fd_, bytes, error);
  if (command_has_ended() && (WIFSIGNALED(status_) || WEXITSTATUS(status_) != 0)) {
    error = command_end_reason();
    return false;
  }
  return write_all(fd_, bytes, error) && wait_until_taken(error);
}

void Printer::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (command_ && pid_ > 0) {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  command_ = false;
  pid_ = -1;
  ended_ = false;
}

}  // namespace volan
