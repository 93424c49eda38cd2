#include "console/file_names.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace volan {

namespace {
bool confined = false;

// The real path of an existing file or folder; "" when it cannot be told.
std::string real_path(const std::string& path) {
  std::unique_ptr<char, decltype(&free)> p(realpath(path.c_str(), nullptr), &free);
  return p ? std::string(p.get()) : std::string();
}

bool inside(const std::string& path, const std::string& folder) {
  return path == folder ||
         (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
          (folder == "/" || path[folder.size()] == '/'));
}
}  // namespace

void confine_names_to_working_folder(bool on) { confined = on; }

bool leads_out_of_folder(const std::string& name) {
  if (!confined) return false;
  if (name.empty()) return false;
  if (name[0] == '/') return true;
  std::string folder = real_path(".");
  if (folder.empty()) return true;
  // Each part of the name in turn: no "..", and a link only to somewhere
  // inside (one that leads nowhere yet could be made to lead out).
  std::size_t at = 0;
  while (at <= name.size()) {
    std::size_t slash = name.find('/', at);
    if (slash == std::string::npos) slash = name.size();
    if (name.compare(at, slash - at, "..") == 0 && slash - at == 2) return true;
    std::string prefix = name.substr(0, slash);
    struct stat st {};
    if (slash > at && lstat(prefix.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      std::string target = real_path(prefix);
      if (target.empty() || !inside(target, folder)) return true;
    }
    at = slash + 1;
  }
  return false;
}

}  // namespace volan
