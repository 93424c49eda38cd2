// WIF files on disk: reading without blocking on anything but a regular file,
// and writing so that a file is never left half written or replaced unasked.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "draft/wif.h"
#include "draft/wif_text.h"

namespace volan::draft {

namespace {

std::string reason() { return detail::upper(std::strerror(errno)); }

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

ReadResult refused(std::string why) { return {std::nullopt, {0, "", std::move(why)}}; }

bool write_all(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Puts `temp` in place at `path`: over an old file only when `replace`; else
// in one step that fails when `path` exists, or on file systems that cannot
// do that, by a hard link, which fails the same way.
bool put_in_place(const std::string& temp, const std::string& path, bool replace) {
  if (replace) return rename(temp.c_str(), path.c_str()) == 0;
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  if (link(temp.c_str(), path.c_str()) != 0) return false;
  unlink(temp.c_str());
  return true;
}

}  // namespace

ReadResult read_wif_file(const std::string& path) {
  // O_NONBLOCK: opening a FIFO or a device must not wait for a writer.
  Fd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return refused("CANNOT OPEN IT: " + reason());
  struct stat st;
  if (fstat(fd.get(), &st) != 0) return refused("CANNOT READ IT: " + reason());
  if (S_ISDIR(st.st_mode)) return refused("IT IS A FOLDER, NOT A FILE");
  if (!S_ISREG(st.st_mode)) return refused("IT IS NOT A REGULAR FILE");
  std::string too_large = "THE FILE IS LARGER THAN " + std::to_string(max_wif_bytes >> 20) + " MB";
  if (static_cast<unsigned long long>(st.st_size) > max_wif_bytes) return refused(too_large);
  // At most one byte past the limit, however the file grows meanwhile.
  std::string text(static_cast<std::size_t>(st.st_size) + 1, '\0');
  std::size_t got = 0;
  while (got <= max_wif_bytes) {
    if (got == text.size()) text.resize(std::min(text.size() * 2, max_wif_bytes + 1));
    ssize_t n = read(fd.get(), text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return refused("CANNOT READ IT: " + reason());
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > max_wif_bytes) return refused(too_large);
  text.resize(got);
  return parse_wif(text);
}

WriteResult save_wif(const Draft& draft, const std::string& path, bool replace) {
  std::string text = format_wif(draft);
  auto failed = [&] { return WriteResult{false, "CANNOT WRITE " + path + ": " + reason()}; };
  std::string dir = ".";
  if (auto slash = path.rfind('/'); slash != std::string::npos)
    dir = slash == 0 ? "/" : path.substr(0, slash);

  // A name of our own beside the target, created new with the mode any new
  // file gets (0666 less the umask).
  static std::atomic<unsigned> saves{0};
  unsigned seed =
      static_cast<unsigned>(getpid()) * 2654435761u ^
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::string temp;
  int raw = -1;
  for (int tries = 0; raw < 0 && tries < 16; ++tries) {
    char name[32];
    unsigned n = (seed + saves.fetch_add(1) * 0x9E3779B9u) * 2246822519u;
    std::snprintf(name, sizeof name, "/.volan-wif-%08x", n);
    temp = dir + name;
    raw = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (raw < 0 && errno != EEXIST) return failed();
  }
  if (raw < 0) return failed();
  Fd fd(raw);
  if (!write_all(fd.get(), text) || fsync(fd.get()) != 0 || close(fd.release()) != 0 ||
      !put_in_place(temp, path, replace)) {
    WriteResult result = failed();
    unlink(temp.c_str());
    return result;
  }
  // The new name itself lasts once the folder is on disk too.
  if (int d = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
    fsync(d);
    close(d);
  }
  return {};
}

}  // namespace volan::draft
