/*
 * Sends bytes to a file or to a command's input, whichever the setting names. write opens the
 * target on first use and reports failure through error; close ends the connection, and a later
 * write opens it afresh.
 */
#include "console/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace volan {

bool Printer::open(std::string& error) {
  const char* setting = std::getenv("VOLAN_PRINTER");
  std::string target = setting && *setting ? setting : "printer.prn";
  if (target[0] == '|') {
    // The weaver's own printer command, run as the setting says.
    pipe_ = popen(target.c_str() + 1, "w");
    if (!pipe_) {
      error = "cannot start " + target.substr(1) + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }
  fd_ = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    error = "cannot open " + target + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool Printer::write(std::string_view bytes, std::string& error) {
  if (fd_ < 0 && !pipe_ && !open(error)) return false;
  if (pipe_) {
    // Flushing passes the bytes on now instead of leaving them in the stream's buffer.
    if (std::fwrite(bytes.data(), 1, bytes.size(), pipe_) != bytes.size() ||
        std::fflush(pipe_) != 0) {
      error = std::string("the printer command stopped: ") + std::strerror(errno);
      return false;
    }
    return true;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write may take only part, so the loop goes on from done; one that takes nothing is
    // reported as a full disk.
    if (n <= 0) {
      error = std::string("cannot write: ") + std::strerror(n == 0 ? ENOSPC : errno);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// pclose waits for the command to end. Resetting both members lets a second close, such as the
// destructor's, do nothing.
void Printer::close() {
  if (pipe_) pclose(pipe_);
  pipe_ = nullptr;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace volan
