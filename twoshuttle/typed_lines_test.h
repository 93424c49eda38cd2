// Typed sessions for the design programs' tests, built up in pieces.
#pragma once

#include <string>
#include <vector>

namespace volan::twoshuttle {

using Lines = std::vector<std::string>;

inline Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace volan::twoshuttle
