#include "tools/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace volan::tools {

OutputFile::~OutputFile() {
  if (temp_.empty()) return;
  out_.close();
  std::remove(temp_.c_str());
}

bool OutputFile::open(const std::string& path, std::string& error) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    errno = 0;
    out_.open(path, std::ios::binary | std::ios::out);
    if (!out_) {
      error = errno ? errno_text() : "cannot be written";
      return false;
    }
    path_ = path;
    direct_ = true;
    return true;
  }
  std::string::size_type slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string temp = folder + ".volan-tool.XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = errno_text();
    return false;
  }
  // A new file gets the mode any new file would; mkstemp makes it private.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  out_.open(temp, std::ios::binary | std::ios::trunc);
  if (!out_) {
    error = errno_text();
    std::remove(temp.c_str());
    return false;
  }
  path_ = path;
  temp_ = temp;
  return true;
}

bool OutputFile::commit(std::string& error) {
  errno = 0;
  out_.flush();
  bool written = static_cast<bool>(out_);
  out_.close();
  if (!written || out_.fail()) {
    error = errno ? errno_text() : "cannot be written";
  } else if (direct_) {
    return true;
  } else if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
    error = errno_text();
  } else {
    temp_.clear();
    return true;
  }
  if (!temp_.empty()) std::remove(temp_.c_str());
  temp_.clear();
  return false;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool same_file(int fd, const std::string& path) {
  struct stat sa, sb;
  if (fstat(fd, &sa) != 0 || stat(path.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

ClosedStreams open_standard_streams() {
  bool closed[3];
  for (int fd = 0; fd < 3; ++fd) closed[fd] = fcntl(fd, F_GETFD) < 0 && errno == EBADF;
  for (int fd = 0; fd < 3; ++fd)
    if (closed[fd]) {
      int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (null >= 0 && null != fd) {
        dup2(null, fd);
        close(null);
      }
    }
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
