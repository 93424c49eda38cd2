/*
 * Output takes one of two routes, picked in open(): straight into an existing device or pipe, or
 * into memory until commit() passes it to os::save_file. Failures come back as text, mostly from
 * errno, which is cleared before stream calls because they need not set it.
 */
#include "tools/files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "os/posix.h"

namespace volan::tools {

bool OutputFile::open(const std::string& path, std::string& error) {
  path_ = path;
  struct stat st;
  // A path that cannot be examined, or a directory, still returns true here; it is left to
  // commit().
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    errno = 0;
    device_.open(path, std::ios::binary | std::ios::out);
    if (!device_) {
      error = errno ? errno_text() : "cannot be written";
      return false;
    }
    direct_ = true;
  }
  return true;
}

bool OutputFile::commit(std::string& error) {
  if (direct_) {
    errno = 0;
    device_.flush();
    // Stream errors stick, so this also catches a write that failed before the flush; close() can
    // fail by itself and is tested afterwards.
    bool written = static_cast<bool>(device_);
    device_.close();
    if (written && !device_.fail()) return true;
    error = errno ? errno_text() : "cannot be written";
    return false;
  }
  int failure = os::save_file(path_, gathered_.view());
  if (failure == 0) return true;
  // Two results have their own os:: constants; any other nonzero one is read as an errno value.
  error = failure == os::read_only_file     ? "is read-only"
          : failure == os::not_regular_file ? "is not a regular file"
                                            : std::strerror(failure);
  return false;
}

namespace {
bool same_regular_file(const struct stat& a, const struct stat& b) {
  return S_ISREG(a.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && same_regular_file(sa, sb);
}

bool same_file(int fd, const std::string& path) {
  struct stat sa, sb;
  return fstat(fd, &sa) == 0 && stat(path.c_str(), &sb) == 0 && same_regular_file(sa, sb);
}

bool same_file(int a, int b) {
  struct stat sa, sb;
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && same_regular_file(sa, sb);
}

ClosedStreams open_standard_streams() {
  bool closed[3];
  // Recorded before the next call fills the gaps, after which a closed descriptor could no longer
  // be told apart.
  for (int fd = 0; fd < 3; ++fd) closed[fd] = fcntl(fd, F_GETFD) < 0 && errno == EBADF;
  os::open_closed_standard_streams();
  return {closed[0], closed[1], closed[2]};
}

bool open_input(const std::string& path, std::ifstream& in, std::string& error, bool regular_only) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    error = errno_text();
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    error = std::strerror(EISDIR);
    return false;
  }
  // Tested before opening, since opening a FIFO to read waits for a writer.
  if (regular_only && !S_ISREG(st.st_mode)) {
    error = "not an ordinary file";
    return false;
  }
  errno = 0;
  in.open(path, std::ios::binary);
  if (!in) {
    error = errno ? errno_text() : "cannot be read";
    return false;
  }
  return true;
}

std::string errno_text() { return std::strerror(errno); }

}  // namespace volan::tools
