#include "console/front/programs.h"

#include <unistd.h>

#include <climits>

namespace volan {

bool is_program_name(std::string_view name) {
  if (name.empty() || name.size() > 8) return false;
  for (char c : name)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

std::string program_path(std::string_view name) {
  if (!is_program_name(name)) return {};
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  std::string dir(self, static_cast<size_t>(n));
  dir.resize(dir.rfind('/') + 1);
  return dir + std::string(name);
}

bool program_installed(std::string_view name) {
  std::string path = program_path(name);
  return !path.empty() && access(path.c_str(), X_OK) == 0;
}

}  // namespace volan
