// The suite's messages are in capitals; a name in one stays as the weaver
// gave it. Shared by every message that words a failure the system reports.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace volan::os {

// The ASCII letters in capitals; every other byte (UTF-8, CP437) as it is.
inline char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = upper(c);
  return u;
}

// What an errno value means, in capitals ("NO SUCH FILE OR DIRECTORY").
inline std::string reason(int error) { return upper(std::strerror(error)); }

}  // namespace volan::os
