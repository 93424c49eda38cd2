#include "web/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "web/server.h"

namespace volan::web {

namespace {

bool is_folder(const std::string& path, struct stat& st) {
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
  return is_folder(path, st) ? path : "";
}

std::string make_folder(const std::string& root, std::string& id, std::string& error) {
  id = random_key();
  if (id.empty()) {
    error = "NO RANDOM NUMBERS";
    return "";
  }
  std::string path = root + "/" + id;
  if (mkdir(path.c_str(), 0700) != 0) {
    error = "CANNOT MAKE A FOLDER: " + std::string(std::strerror(errno));
    return "";
  }
  return path;
}

void mark_used(const std::string& folder) { utimensat(AT_FDCWD, folder.c_str(), nullptr, 0); }

int remove_unused(const std::string& root, std::chrono::seconds keep,
                  const std::set<std::string>& in_use) {
  std::vector<std::string> old;
  std::time_t before = std::time(nullptr) - static_cast<std::time_t>(keep.count());
  if (DIR* d = opendir(root.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string path = root + "/" + e->d_name;
      struct stat st {};
      if (is_folder_id(e->d_name) && is_folder(path, st) && st.st_mtime < before &&
          !in_use.count(path))
        old.push_back(path);
    }
    closedir(d);
  }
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
