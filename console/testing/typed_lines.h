// Typed lines as the tests build sessions from them: one run's lines
// followed by the next run's.
#pragma once

#include <string>
#include <vector>

namespace volan::test_support {

using Lines = std::vector<std::string>;

inline Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace volan::test_support
