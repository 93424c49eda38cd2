#include "console/front/programs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace volan {

bool is_program_name(std::string_view name) {
  if (name.empty() || name.size() > 8) return false;
  for (char c : name)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

ProgramFolder ProgramFolder::of_this_program() {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return ProgramFolder("");
  std::string dir(self, static_cast<size_t>(n));
  dir.resize(dir.rfind('/') + 1);
  return ProgramFolder(dir);
}

std::string ProgramFolder::path(std::string_view name) const {
  if (dir_.empty() || !is_program_name(name)) return {};
  return dir_ + std::string(name);
}

bool ProgramFolder::installed(std::string_view name) const {
  // A folder of that name, or a file that may not be run, is no program.
  std::string p = path(name);
  struct stat st {};
  return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         access(p.c_str(), X_OK) == 0;
}

}  // namespace volan
