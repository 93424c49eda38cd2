// The suite's messages are in capitals; a name in one stays as the weaver
// gave it. Shared by every message that words a failure the system reports.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "os/posix.h"

namespace volan::os {

// The ASCII letters in capitals; every other byte (UTF-8, CP437) as it is.
inline char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = upper(c);
  return u;
}

std::string folder_full_words();  // folder_limit.h

// What an errno value means, in capitals ("NO SUCH FILE OR DIRECTORY"); a
// write refused for the weaver's folder's limit, the limit.
inline std::string reason(int error) {
  if (error == folder_full) return folder_full_words();
  return upper(std::strerror(error));
}

}  // namespace volan::os
