// Text files for the programs: reading one of bounded size, and saving one
// whole, so that a failed save leaves an old file as it was.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/console.h"

namespace volan {

namespace {

std::string reason(int error) {
  std::string r = std::strerror(error);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

// A name the file system would read differently from how it was typed.
std::string name_problem(const std::string& name) {
  if (name.empty()) return "PLEASE TYPE A FILE NAME";
  if (name.find('\0') != std::string::npos) return "A FILE NAME CANNOT HOLD CHARACTER 0";
  return {};
}

// Puts `temp` in place of `path`; without `replace`, only where no file of
// that name exists at that moment.
int put_in_place(const std::string& temp, const std::string& path, bool replace) {
  if (replace) return rename(temp.c_str(), path.c_str());
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without the no-replace rename: a hard link refuses an
  // existing name just the same.
  if (link(temp.c_str(), path.c_str()) != 0) return -1;
  unlink(temp.c_str());
  return 0;
}

}  // namespace

FileResult Console::read_text_file(std::string_view file_name, std::size_t max_bytes) {
  std::string name(file_name);
  if (std::string problem = name_problem(name); !problem.empty()) return {false, problem, {}};
  auto cannot = [&](const std::string& why) {
    return FileResult{false, "CANNOT OPEN " + name + ": " + why, {}};
  };
  // Looked at before it is opened, since opening a device can do something.
  struct stat st {};
  if (stat(name.c_str(), &st) != 0) return cannot(reason(errno));
  if (S_ISDIR(st.st_mode)) return cannot(reason(EISDIR));
  if (!S_ISREG(st.st_mode)) return cannot("NOT A REGULAR FILE");
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return cannot(reason(errno));
  // It may have been replaced by something else in between.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return cannot("NOT A REGULAR FILE");
  }
  std::string too_large =
      name + " IS TOO LARGE (MORE THAN " + std::to_string(max_bytes) + " BYTES)";
  if (static_cast<unsigned long long>(st.st_size) > max_bytes) {
    close(fd);
    return {false, too_large, {}};
  }
  // One byte more than allowed tells a file that grew since.
  std::string text(max_bytes + 1, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    ssize_t n = read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      FileResult failed{false, "CANNOT READ " + name + ": " + reason(errno), {}};
      close(fd);
      return failed;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  if (got > max_bytes) return {false, too_large, {}};
  text.resize(got);
  return {true, {}, std::move(text)};
}

bool Console::file_exists(std::string_view file_name) const {
  std::string name(file_name);
  struct stat st {};
  return name_problem(name).empty() && lstat(name.c_str(), &st) == 0;
}

FileResult Console::save_text_file(std::string_view file_name, std::string_view text,
                                   bool replace) {
  std::string path(file_name);
  if (std::string problem = name_problem(path); !problem.empty()) return {false, problem, {}};
  auto failed = [&](int error) {
    return FileResult{false, "CANNOT SAVE " + path + ": " + reason(error), {}};
  };
  std::string dir = ".";
  if (auto slash = path.rfind('/'); slash != std::string::npos)
    dir = slash == 0 ? "/" : path.substr(0, slash);
  std::string temp = dir + "/.volan-save-XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return failed(errno);
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  auto give_up = [&](int error) {
    if (fd >= 0) close(fd);
    unlink(temp.c_str());
    return failed(error);
  };
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return give_up(n == 0 ? ENOSPC : errno);
    done += static_cast<std::size_t>(n);
  }
  if (fsync(fd) != 0) return give_up(errno);
  int closed = close(fd);
  fd = -1;
  if (closed != 0) return give_up(errno);
  if (put_in_place(temp, path, replace) != 0) return give_up(errno);
  return {};
}

}  // namespace volan
