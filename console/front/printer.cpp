#include "console/front/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "console/screen/cp437.h"
#include "os/capitals.h"
#include "os/folder_limit.h"

extern char** environ;

namespace volan {

namespace {

using Clock = std::chrono::steady_clock;

// How long a printer command may leave sent bytes untaken before the program
// goes on without knowing whether it works.
constexpr auto take_time = std::chrono::milliseconds(500);
// How long one wait lasts before the stop check is asked again.
constexpr int wait_slice_ms = 20;
// The most of a command's first line of error text a message shows.
constexpr std::size_t longest_said = 80;

using os::reason;
using os::upper;

bool stopping(const Printer::StopCheck& stop) { return stop && stop(); }

}  // namespace

bool Printer::open(std::string& error) {
  const char* setting = std::getenv("VOLAN_PRINTER");
  std::string target = setting && *setting ? setting : "printer.prn";
  if (target[0] == '|') return start_command(target.substr(1), error);
  // Without waiting: a FIFO that nobody reads fails here (ENXIO) instead of
  // holding the program in the open, and writes that cannot go on at once
  // are waited for with a bound.
  fd_.reset(::open(target.c_str(),
                   O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
  if (!fd_) {
    int why = errno;
    error = "CANNOT OPEN " + utf8_text_cp437(target) + ": " +
            (why == ENXIO ? std::string("NOTHING IS READING IT") : reason(why));
    return false;
  }
  file_ = target;
  return true;
}

// The weaver's own printer command, run by the shell as the setting says,
// with the printer bytes as its input. Its process is kept, so that its end
// is seen even when no later write would notice it. Its output goes nowhere
// and its error text to a file of its own, so neither lands on the screen.
bool Printer::start_command(const std::string& command, std::string& error) {
  std::string shown = utf8_text_cp437(command);
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    int why = errno;  // before the message's strings are allocated
    error = "CANNOT START " + shown + ": " + reason(why);
    return false;
  }
  os::Fd reader(ends[0]), writer(ends[1]);
  fcntl(writer.get(), F_SETFL, fcntl(writer.get(), F_GETFL) | O_NONBLOCK);
  os::Fd said;
  os::anonymous_file(said);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, reader.get(), STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (said)
    posix_spawn_file_actions_adddup2(&actions, said.get(), STDERR_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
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
  if (failed != 0) {
    error = "CANNOT START " + shown + ": " + reason(failed);
    return false;
  }
  fd_ = std::move(writer);
  said_ = std::move(said);
  command_ = true;
  pid_ = pid;
  ended_ = false;
  return true;
}

// Writes every byte, waiting while the printer takes nothing, up to the
// patience at a time.
PrinterResult Printer::send(std::string_view bytes, std::string& error, const StopCheck& stop) {
  std::size_t done = 0;
  auto give_up = Clock::now() + patience_;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd_.get(), bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      give_up = Clock::now() + patience_;
      continue;
    }
    int why = n < 0 ? errno : ENOSPC;
    if (why == EINTR || why == EAGAIN) {
      if (stopping(stop)) return PrinterResult::interrupted;
      if (command_ && command_failed()) {
        error = command_end_reason();
        return PrinterResult::failed;
      }
      if (Clock::now() >= give_up) {
        auto seconds = std::chrono::ceil<std::chrono::seconds>(patience_).count();
        stalled_ = "THE PRINTER TOOK NOTHING IN " + std::to_string(seconds) +
                   (seconds == 1 ? " SECOND" : " SECONDS");
        error = stalled_;
        return PrinterResult::failed;
      }
      pollfd p{fd_.get(), POLLOUT, 0};
      poll(&p, 1, wait_slice_ms);
      continue;
    }
    // A command whose input has gone is ending: how it ends says more than
    // the broken pipe, so it is given the patience to end.
    if (command_ && !awaited_end(stop)) return PrinterResult::interrupted;
    if (command_ && command_has_ended())
      error = command_end_reason();
    else
      error = (command_ ? "THE PRINTER COMMAND STOPPED: " : "CANNOT WRITE: ") + reason(why);
    return PrinterResult::failed;
  }
  return PrinterResult::sent;
}

// Waits, up to the patience, for the command's shell to end; false when the
// weaver asks to stop first.
bool Printer::awaited_end(const StopCheck& stop) {
  auto give_up = Clock::now() + patience_;
  while (!command_has_ended() && Clock::now() < give_up) {
    if (stopping(stop)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Whether the command's shell has ended; reaps it the first time.
bool Printer::command_has_ended() {
  if (ended_) return true;
  if (pid_ < 0) return false;
  int status = 0;
  pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == 0 || (r < 0 && errno == EINTR)) return false;
  ended_ = true;
  status_ = r == pid_ ? status : 0;
  pid_ = -1;
  return true;
}

bool Printer::command_failed() {
  return command_has_ended() &&
         (WIFSIGNALED(status_) || (WIFEXITED(status_) && WEXITSTATUS(status_) != 0));
}

// The first line the command wrote on its standard error, for the screen.
std::string Printer::command_said() const {
  if (!said_) return {};
  char buf[512];
  ssize_t n = pread(said_.get(), buf, sizeof buf, 0);
  if (n <= 0) return {};
  std::string line(buf, static_cast<std::size_t>(n));
  line = line.substr(0, line.find('\n'));
  line = utf8_text_cp437(line);
  auto first = line.find_first_not_of(" ?"), last = line.find_last_not_of(" ?");
  if (first == std::string::npos) return {};
  line = upper(line.substr(first, last - first + 1));
  if (line.size() > longest_said) line = line.substr(0, longest_said - 3) + "...";
  return line;
}

std::string Printer::command_end_reason() const {
  std::string why;
  if (WIFEXITED(status_) && WEXITSTATUS(status_) != 0)
    why = "THE PRINTER COMMAND FAILED WITH STATUS " + std::to_string(WEXITSTATUS(status_));
  else if (WIFSIGNALED(status_))
    why = "THE PRINTER COMMAND WAS STOPPED: " + upper(strsignal(WTERMSIG(status_)));
  else
    why = "THE PRINTER COMMAND ENDED BEFORE TAKING EVERYTHING";
  std::string said = command_said();
  return said.empty() ? why : why + ": " + said;
}

// Waits until the command has read what was sent, or has ended. A command
// that ends with bytes left unread, or with a failure, has not printed them.
PrinterResult Printer::wait_until_taken(std::string& error, const StopCheck& stop) {
  auto give_up = Clock::now() + take_time;
  for (;;) {
    int unread = 0;
    if (ioctl(fd_.get(), FIONREAD, &unread) != 0) return PrinterResult::sent;
    bool ended = command_has_ended();
    if (ended && (unread > 0 || command_failed())) {
      error = command_end_reason();
      return PrinterResult::failed;
    }
    if (unread == 0 || ended) return PrinterResult::sent;
    if (stopping(stop)) return PrinterResult::interrupted;
    if (Clock::now() >= give_up) return PrinterResult::sent;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

PrinterResult Printer::write(std::string_view bytes, std::string& error, const StopCheck& stop) {
  if (!stalled_.empty()) {
    error = stalled_;
    return PrinterResult::failed;
  }
  if (bytes.empty() && !fd_) return PrinterResult::sent;
  if (!fd_ && !open(error)) return PrinterResult::failed;
  if (command_ && command_failed()) {
    error = command_end_reason();
    return PrinterResult::failed;
  }
  if (bytes.empty()) return PrinterResult::sent;
  // A file in the weaver's folder grows only while the folder has room:
  // what does not fit is not written, not cut short, and nothing after it
  // is (the printout would have a part missing).
  os::Fd room;
  if (!command_)
    if (int full = os::take_folder_room(file_, static_cast<long long>(bytes.size()), room)) {
      stalled_ = "CANNOT WRITE: " + reason(full);
      error = stalled_;
      return PrinterResult::failed;
    }
  PrinterResult sent = send(bytes, error, stop);
  if (sent != PrinterResult::sent || !command_) return sent;
  return wait_until_taken(error, stop);
}

PrinterResult Printer::close(std::string& error, const StopCheck& stop) {
  if (!fd_) return PrinterResult::sent;
  bool command = command_;
  PrinterResult result = PrinterResult::sent;
  if (int why = fd_.close(); why != 0 && !command) {
    error = "CANNOT WRITE: " + reason(why);  // a write the file system reports late
    result = PrinterResult::failed;
  }
  if (command) {
    // Its input is closed, so it ends once it has printed; one that takes
    // longer is left running rather than killed, so that nothing it was
    // sent is lost.
    if (!awaited_end(stop)) {
      forget();
      return PrinterResult::interrupted;
    }
    if (command_failed() && stalled_.empty()) {
      error = command_end_reason();
      result = PrinterResult::failed;
    }
  }
  forget();
  return result;
}

void Printer::abandon() {
  fd_.reset();
  forget();
}

void Printer::forget() {
  fd_.reset();
  said_.reset();
  command_ = false;
  pid_ = -1;
  ended_ = false;
  status_ = 0;
  stalled_.clear();
}

}  // namespace volan
