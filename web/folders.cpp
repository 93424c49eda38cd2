#include "web/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "os/capitals.h"
#include "os/posix.h"
#include "web/options.h"

namespace volan::web {

namespace {

// What the server writes in each folder it makes: a folder of the id's form
// without it (another program's, another user's) is never taken.
constexpr const char* marker = ".volan-web";

// Whether a folder is the server's user's alone: a folder of that user, of
// mode exactly 0700.
bool users_alone(const struct stat& st) {
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 07777) == 0700;
}

// The folder `name` (relative to the folder open as `at`, not through a
// link) opened, when it is the server's user's alone; `st`, what it is.
os::Fd open_users_alone(int at, const char* name, struct stat& st) {
  os::Fd fd(openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd || fstat(fd.get(), &st) != 0 || !users_alone(st)) fd.reset();
  return fd;
}

// Whether `path` is a folder this server made: a folder (not a link), the
// server's user's alone (mode 0700), holding the server's mark, also its
// user's. `st`, what the folder is.
bool is_servers_folder(const std::string& path, struct stat& st) {
  os::Fd fd = open_users_alone(AT_FDCWD, path.c_str(), st);
  if (!fd) return false;
  struct stat mark {};
  return fstatat(fd.get(), marker, &mark, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(mark.st_mode) &&
         mark.st_uid == geteuid();
}

// Writes the server's mark into the folder open as `folder`, whole or not at
// all: written under another name, then linked to the mark's name, which
// must be free (nothing there is replaced or followed). 0, or the errno.
int write_mark(int folder) {
  constexpr const char* part = ".volan-web.new";
  unlinkat(folder, part, 0);  // a mark left half-written: the name, never what it names
  os::Fd fd(openat(folder, part, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  int error = fd ? os::write_all(fd.get(), "made by volan-web\n") : errno;
  if (error == 0 && fsync(fd.get()) != 0) error = errno;
  if (error == 0) error = fd.close();
  if (error == 0 && linkat(folder, part, folder, marker, 0) != 0) error = errno;
  unlinkat(folder, part, 0);
  if (error == 0) fsync(folder);
  return error;
}

struct Found {
  std::string path;
  std::time_t changed;  // when it was last used (mark_used)
};

// The server's folders under `root`.
std::vector<Found> servers_folders(const std::string& root) {
  std::vector<Found> found;
  if (DIR* d = opendir(root.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string path = root + "/" + e->d_name;
      struct stat st {};
      if (is_folder_id(e->d_name) && is_servers_folder(path, st))
        found.push_back({path, st.st_mtime});
    }
    closedir(d);
  }
  return found;
}

std::string stamp(std::time_t now) {
  char text[32];
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
  return text;
}

}  // namespace

bool is_folder_id(std::string_view id) {
  if (id.size() != 32) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string folder_of_id(const std::string& root, const std::string& id) {
  struct stat st {};
  if (!is_folder_id(id)) return "";
  std::string path = root + "/" + id;
  return is_servers_folder(path, st) ? path : "";
}

std::size_t folders_held(const std::string& root) { return servers_folders(root).size(); }

std::string take_unmarked_folder(const std::string& root, const std::string& id) {
  if (!is_folder_id(id)) return "";
  struct stat st {};
  // No one but the server's user can have put anything in a folder of theirs alone.
  os::Fd top(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!top || fstat(top.get(), &st) != 0 || !users_alone(st)) return "";
  os::Fd fd = open_users_alone(top.get(), id.c_str(), st);
  if (!fd) return "";
  // Anything of the mark's name (a file, a link, a folder) leaves it as it is.
  struct stat mark {};
  if (fstatat(fd.get(), marker, &mark, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) return "";
  if (write_mark(fd.get()) != 0) return "";
  return root + "/" + id;
}

std::string make_folder(const std::string& root, std::string& id, std::string& error,
                        std::size_t most) {
  if (folders_held(root) >= most) {
    error = "THIS SERVER HOLDS AS MANY BROWSERS' FOLDERS AS IT TAKES (" + std::to_string(most) +
            "): NO NEW ONE IS MADE";
    return "";
  }
  id = random_key();
  if (id.empty()) {
    error = "NO RANDOM NUMBERS";
    return "";
  }
  std::string path = root + "/" + id;
  if (mkdir(path.c_str(), 0700) != 0) {
    error = "CANNOT MAKE A FOLDER: " + os::reason(errno);
    return "";
  }
  os::Fd fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  // The mode as it is checked, whatever the umask.
  int failed = !fd ? errno : fchmod(fd.get(), 0700) != 0 ? errno : write_mark(fd.get());
  if (failed != 0) {
    error = "CANNOT MAKE A FOLDER: " + os::reason(failed);
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    return "";
  }
  return path;
}

void mark_used(const std::string& folder) { utimensat(AT_FDCWD, folder.c_str(), nullptr, 0); }

int remove_unused(const std::string& root, std::chrono::seconds keep,
                  const std::set<std::string>& in_use) {
  std::vector<std::string> old;
  std::time_t before = std::time(nullptr) - static_cast<std::time_t>(keep.count());
  for (const Found& f : servers_folders(root))
    if (f.changed < before && !in_use.count(f.path)) old.push_back(f.path);
  int removed = 0;
  for (const std::string& path : old) {
    // remove_all takes a link inside as the link, never what it names.
    std::error_code ec;
    if (std::filesystem::remove_all(path, ec) > 0 && !ec) ++removed;
  }
  return removed;
}

std::string printer_file_name(const std::string& folder, std::time_t now,
                              std::set<std::string>& given) {
  std::string base = "printer-" + stamp(now);
  for (int n = 1;; ++n) {
    std::string name = base + (n > 1 ? "-" + std::to_string(n) : "") + ".txt";
    struct stat st {};
    std::string path = folder + "/" + name;
    if ((lstat(path.c_str(), &st) != 0 && !given.count(path)) || n > 1000) {
      given.insert(path);
      return name;
    }
  }
}

bool is_printer_file(std::string_view name) {
  if (name == "printer.txt") return true;
  return name.starts_with("printer-") && name.ends_with(".txt");
}

}  // namespace volan::web
