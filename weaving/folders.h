// The weaver's own folders (the XDG base directories) and the folders a
// file of the suite's is saved in.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "os/capitals.h"

namespace volan::weaving {

// `name` in the folder the variable names (an absolute path; a relative one
// is ignored, as the base directories ask), else in `home_default` under
// the home folder; "" with neither.
inline std::string xdg_file(const char* variable, const char* home, const char* home_default,
                            const std::string& name) {
  if (variable && variable[0] == '/') return std::string(variable) + "/" + name;
  if (home && home[0] == '/') return std::string(home) + "/" + home_default + "/" + name;
  return "";
}

// Makes the folders of `path` that are missing, for the weaver alone (as
// state and settings folders are); why not, or "".
inline std::string make_folders_of(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
      return "CANNOT MAKE " + folder + ": " + os::reason(errno);
  }
  return "";
}

}  // namespace volan::weaving
