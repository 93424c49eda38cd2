// Looms that speak in lines: bytes gathered up to the line's end, a line
// too long for the protocol passed over as junk.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/shed.h"

namespace volan::loom {

// Hex digits (either case) as a number: up to eight of them, nothing else.
inline std::optional<unsigned> hex_value(std::string_view s) {
  if (s.empty() || s.size() > 8) return std::nullopt;
  unsigned v = 0;
  for (char c : s) {
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<unsigned>(d);
  }
  return v;
}

class LineSplitter {
 public:
  LineSplitter(char end, std::size_t longest) : end_(end), longest_(longest) {}
  // Calls on_line(line) for each line completed in `bytes` (without its
  // end); bytes of an over-long line go to junk.
  template <typename OnLine>
  void feed(std::string_view bytes, JunkCount& junk, OnLine on_line) {
    for (char c : bytes) {
      if (c == end_) {
        if (overlong_) {
          junk.count += 1;
          overlong_ = false;
        } else {
          on_line(line_);
        }
        line_.clear();
      } else if (overlong_) {
        ++junk.count;
      } else if (line_.size() >= longest_) {
        junk.count += static_cast<int>(line_.size()) + 1;
        line_.clear();
        overlong_ = true;
      } else {
        line_.push_back(c);
      }
    }
  }

 private:
  char end_;
  std::size_t longest_;
  std::string line_;
  bool overlong_ = false;
};

}  // namespace volan::loom
