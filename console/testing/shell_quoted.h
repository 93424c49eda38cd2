// A path or any text as one word of a shell command line, whatever blanks or
// quotes it holds: the build folder of a checkout under "My weaving".
#pragma once

#include <string>

namespace volan::test_support {

inline std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace volan::test_support
