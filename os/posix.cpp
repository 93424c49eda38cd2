#include "os/posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "os/folder_limit.h"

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
  // One look at all three, as every program does it at start: poll marks a
  // descriptor that is not open POLLNVAL.
  pollfd streams[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  if (poll(streams, 3, 0) < 0) return errno;
  for (int fd = 0; fd <= 2; ++fd) {
    if (!(streams[fd].revents & POLLNVAL)) continue;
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

namespace {

int write_every_byte(int fd, std::string_view bytes, bool wait_when_full) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EAGAIN && wait_when_full) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, -1) < 0 && errno != EINTR) return errno;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

int write_all(int fd, std::string_view bytes) { return write_every_byte(fd, bytes, false); }

int write_all_waiting(int fd, std::string_view bytes) { return write_every_byte(fd, bytes, true); }

void each_name(int folder, const std::function<void(const std::string&)>& each) {
  // A descriptor of its own for the listing, which closedir closes.
  int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  DIR* d = fdopendir(listed);
  if (!d) {
    close(listed);
    return;
  }
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") each(name);
  }
  closedir(d);
}

int read_up_to(int fd, std::size_t limit, std::string& out) {
  // The room grows with what has come, so a small file read under a high
  // limit (a WIF file's is 10 MB) costs no more than a few pages.
  constexpr std::size_t first_room = 64 * 1024;
  std::size_t start = out.size(), got = 0;
  while (got < limit) {
    std::size_t room = std::min(limit - got, std::max(got, first_room));
    out.resize(start + got + room);
    ssize_t n = ::read(fd, out.data() + start + got, room);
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

int open_regular_file(const std::string& path, Fd& fd, struct stat* info) {
  struct stat own {};
  struct stat& st = info ? *info : own;
  st = {};
  Fd opened(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!opened) return errno;
  if (fstat(opened.get(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return not_regular_file;
  // Reads of a regular file never wait; the flag goes for what reads it next.
  fcntl(opened.get(), F_SETFL, fcntl(opened.get(), F_GETFL) & ~O_NONBLOCK);
  fd = std::move(opened);
  return 0;
}

int anonymous_file(Fd& fd) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = tmp && *tmp ? tmp : "/tmp";
  Fd made(open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (!made) {
    // A file system without unnamed files: a named one, unlinked at once.
    std::string name = dir + "/.volan-XXXXXX";
    made.reset(mkostemp(name.data(), O_CLOEXEC));
    if (!made) return errno;
    unlink(name.c_str());
  }
  fd = std::move(made);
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

std::string folder_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a name stands for: symbolic links followed, each relative one
// from the folder it is in, as far as they lead (to a name that may not
// exist yet). 0, or ELOOP for links that lead round and round.
int follow_links(std::string& path) {
  for (int links = 0; links < 40; ++links) {
    // One call, not a look at the link and then a read of it, so a link
    // changed in between is never read cut short.
    char target[PATH_MAX];
    ssize_t n = readlink(path.c_str(), target, sizeof target);
    if (n < 0) return 0;  // no link (EINVAL), or nothing there yet: the name itself
    if (n == 0) return ENOENT;
    if (n == static_cast<ssize_t>(sizeof target)) return ENAMETOOLONG;
    std::string to(target, static_cast<std::size_t>(n));
    path = to[0] == '/' ? to : folder_of(path) + "/" + to;
  }
  return ELOOP;
}

// A file nobody may write, or this user may not, is read-only even for a
// user whom the permissions do not bind.
bool read_only(const std::string& path, const struct stat& st) {
  if ((st.st_mode & 0222) == 0) return true;
  return access(path.c_str(), W_OK) != 0 && errno == EACCES;
}

}  // namespace

int save_file(const std::string& name, std::string_view bytes, Existing existing) {
  std::string path = name;
  if (existing == Existing::replace)
    if (int failed = follow_links(path)) return failed;
  struct stat old {};
  bool replacing = existing == Existing::replace && stat(path.c_str(), &old) == 0;
  // A rename would put a plain file in place of a FIFO, a socket or a
  // device; a folder is left to the rename, which refuses it.
  if (replacing && !S_ISREG(old.st_mode) && !S_ISDIR(old.st_mode)) return not_regular_file;
  replacing = replacing && S_ISREG(old.st_mode);
  if (replacing && read_only(path, old)) return read_only_file;
  Fd room;
  long long growth = static_cast<long long>(bytes.size()) - (replacing ? old.st_size : 0);
  if (int full = take_folder_room(path, growth, room)) return full;
  // A short name of its own, so that any name that fits the folder can be
  // saved, up to the longest one the folder allows.
  std::string temp = folder_of(path) + "/.volan-save-XXXXXX";
  Fd fd(mkostemp(temp.data(), O_CLOEXEC));
  if (!fd) return errno;
  if (replacing) {
    // The owner first: a change of owner can clear permission bits.
    if (old.st_uid != geteuid() || old.st_gid != getegid()) {
      int ignored = fchown(fd.get(), old.st_uid, old.st_gid);
      (void)ignored;
    }
    fchmod(fd.get(), old.st_mode & 07777);
  } else {
    // The new file gets the permissions any new file gets here, not mkstemp's.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd.get(), 0666 & ~mask);
  }
  int failed = write_all(fd.get(), bytes);
  if (failed == 0 && fsync(fd.get()) != 0) failed = errno;
  if (int closing = fd.close(); failed == 0) failed = closing;
  if (failed == 0) failed = move_into_place(temp, path, existing);
  if (failed != 0) {
    unlink(temp.c_str());
    return failed;
  }
  // The new name itself lasts once the folder is on disk too.
  if (Fd folder(open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); folder)
    fsync(folder.get());
  return 0;
}

}  // namespace volan::os
