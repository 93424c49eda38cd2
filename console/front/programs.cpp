#include "console/front/programs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#ifndef VOLAN_INSTALLED_PROGRAMS
#define VOLAN_INSTALLED_PROGRAMS ""
#endif

namespace volan {

namespace {

bool executable_file(const std::string& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0;
}

// The folder of an executable file, every link on the way resolved.
std::string folder_of(const std::string& file) {
  if (!executable_file(file)) return {};
  char* real = realpath(file.c_str(), nullptr);
  if (!real) return {};
  std::string dir(real);
  std::free(real);
  dir.resize(dir.rfind('/') + 1);
  return dir;
}

// The first executable of that name in the folders of a PATH value, as a
// shell finds it (an empty entry is the working directory).
std::string look_up(const char* name, const char* path) {
  if (!path) return {};
  for (const char* at = path;; ++at) {
    const char* end = std::strchr(at, ':');
    std::string dir(at, end ? end : at + std::strlen(at));
    if (dir.empty()) dir = ".";
    std::string found = folder_of(dir + "/" + name);
    if (!found.empty() || !end) return found;
    at = end;
  }
}

}  // namespace

bool is_program_name(std::string_view name) {
  if (name.empty() || name.size() > 8) return false;
  for (char c : name)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

std::string find_program_folder(const std::string& self_link, const char* argv0, const char* path,
                                const std::string& installed) {
  char self[PATH_MAX];
  ssize_t n = readlink(self_link.c_str(), self, sizeof self - 1);
  if (n > 0 && self[0] == '/') {
    std::string dir(self, static_cast<std::size_t>(n));
    dir.resize(dir.rfind('/') + 1);
    return dir;
  }
  if (argv0 && *argv0) {
    std::string dir = std::strchr(argv0, '/') ? folder_of(argv0) : look_up(argv0, path);
    if (!dir.empty()) return dir;
  }
  struct stat st {};
  if (!installed.empty() && installed[0] == '/' && stat(installed.c_str(), &st) == 0 &&
      S_ISDIR(st.st_mode))
    return installed.back() == '/' ? installed : installed + "/";
  return {};
}

ProgramFolder ProgramFolder::of_this_program(const char* argv0) {
  ProgramFolder folder;
  folder.argv0_ = argv0 ? argv0 : "";
  return folder;
}

const std::string& ProgramFolder::dir() const {
  if (!dir_)
    dir_ = find_program_folder("/proc/self/exe", argv0_.c_str(), std::getenv("PATH"),
                               VOLAN_INSTALLED_PROGRAMS);
  return *dir_;
}

std::string ProgramFolder::path(std::string_view name) const {
  if (!is_program_name(name) || dir().empty()) return {};
  return dir() + std::string(name);
}

bool ProgramFolder::installed(std::string_view name) const {
  // A folder of that name, or a file that may not be run, is no program.
  std::string p = path(name);
  return !p.empty() && executable_file(p);
}

}  // namespace volan
