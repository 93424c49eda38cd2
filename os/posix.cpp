#include "os/posix.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace volan::os {

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) reset(other.release());
  return *this;
}

int Fd::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

void Fd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

int Fd::close() {
  int fd = release();
  if (fd < 0) return 0;
  return ::close(fd) == 0 ? 0 : errno;
}

int open_closed_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free descriptor is the closed one.
    int opened = ::open("/dev/null", O_RDWR);
    if (opened < 0) return errno;
    if (opened != fd) {
      ::close(opened);
      return EBADF;
    }
  }
  return 0;
}

int write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int read_up_to(int fd, std::size_t limit, std::string& out) {
  std::size_t start = out.size(), got = 0;
  out.resize(start + limit);
  while (got < limit) {
    ssize_t n = ::read(fd, out.data() + start + got, limit - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int why = errno;
      out.resize(start + got);
      return why;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(start + got);
  return 0;
}

namespace {

// Moves `from` to `to` unless `to` exists, in one step. A file system that
// cannot rename that way still makes a new hard link only where none is.
int move_into_place(const std::string& from, const std::string& to, Existing existing) {
  if (existing == Existing::replace) return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (link(from.c_str(), to.c_str()) != 0) return errno;
  unlink(from.c_str());
  return 0;
}

}  // namespace

int save_file(const std::string& path, std::string_view bytes, Existing existing) {
  std::string dir = ".";
  if (auto slash = path.rfind('/'); slash != std::string::npos)
    dir = slash == 0 ? "/" : path.substr(0, slash);
  // A short name of its own, so that any name that fits the folder can be
  // saved, up to the longest one the folder allows.
  std::string temp = dir + "/.volan-save-XXXXXX";
  Fd fd(mkostemp(temp.data(), O_CLOEXEC));
  if (!fd) return errno;
  // The new file gets the permissions any new file gets here, not mkstemp's.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd.get(), 0666 & ~mask);
  int failed = write_all(fd.get(), bytes);
  if (failed == 0 && fsync(fd.get()) != 0) failed = errno;
  if (int closing = fd.close(); failed == 0) failed = closing;
  if (failed == 0) failed = move_into_place(temp, path, existing);
  if (failed != 0) unlink(temp.c_str());
  return failed;
}

}  // namespace volan::os
