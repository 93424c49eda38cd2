#include "os/folder_limit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace volan::os {

namespace {

// Deeper than any folder the suite makes (the state home's volan/ inside).
constexpr int deepest = 8;

long long bytes_under(int fd, int depth) {
  long long held = 0;
  each_name(fd, [&](const std::string& name) {
    struct stat st {};
    if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (S_ISREG(st.st_mode)) {
      held += st.st_size;
    } else if (S_ISDIR(st.st_mode) && depth < deepest) {
      Fd inner(openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (inner) held += bytes_under(inner.get(), depth + 1);
    }
  });
  return held;
}

std::string real_path(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::string folder_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool is_under(const std::string& path, const std::string& folder) {
  return path == folder ||
         (path.starts_with(folder) && (folder == "/" || path[folder.size()] == '/'));
}

}  // namespace

std::optional<FolderLimit> folder_limit() {
  const char* folder = std::getenv(folder_variable);
  const char* bytes = std::getenv(folder_limit_variable);
  if (!folder || !*folder || !bytes) return std::nullopt;
  FolderLimit limit{folder, 0};
  char* end = nullptr;
  errno = 0;
  long long n = std::strtoll(bytes, &end, 10);
  if (errno == 0 && end != bytes && *end == '\0' && n >= 0) limit.bytes = n;
  return limit;
}

long long bytes_in_folder(int fd) { return bytes_under(fd, 0); }

int take_folder_room(const std::string& path, long long growth, Fd& lock) {
  std::optional<FolderLimit> limit = folder_limit();
  if (!limit) return 0;
  std::string folder = real_path(limit->folder);
  std::string in = real_path(folder_of(path));
  if (folder.empty() || in.empty() || !is_under(in, folder)) return 0;
  Fd held(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!held) return 0;  // the folder gone: the write itself says why
  // Another program's save counts once it is done, not half way.
  while (flock(held.get(), LOCK_EX) != 0 && errno == EINTR) {
  }
  if (growth > 0 && bytes_in_folder(held.get()) + growth > limit->bytes) return folder_full;
  lock = std::move(held);
  return 0;
}

std::string folder_full_words() {
  std::optional<FolderLimit> limit = folder_limit();
  return "THE FOLDER IS FULL (" + size_words(limit ? limit->bytes : 0) + ")";
}

std::string size_words(long long bytes) {
  if (bytes >= (1 << 20) && bytes % (1 << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  if (bytes >= (1 << 10) && bytes % (1 << 10) == 0) return std::to_string(bytes >> 10) + " KB";
  return std::to_string(bytes) + " BYTES";
}

}  // namespace volan::os
