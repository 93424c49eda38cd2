// What every fuzz target shares: a property check that stops the run with a
// message, readers of the fuzz input by bytes and by lines.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// A property that does not hold is a finding: say which, and abort so that
// libFuzzer keeps the input that broke it.
#define FUZZ_CHECK(condition)                                                               \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (0)

namespace volan::fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The input a byte at a time; past its end, zeros.
struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool more() const { return at < size; }
  int byte() { return at < size ? data[at++] : 0; }
};

// The lowest `count` bits set, all 64 from 64 on: a mask of so many
// harnesses or treadles.
inline std::uint64_t all_of(int count) {
  if (count <= 0) return 0;
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

// The input as lines split at '\n' (a last line without one counts too), at
// most `most` of them.
inline std::vector<std::string> lines_of(std::string_view text, std::size_t most) {
  std::vector<std::string> lines;
  while (!text.empty() && lines.size() < most) {
    std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// A new folder in $TMPDIR (fuzz/run.sh points it at its own work folder,
// which it removes, so a crashed run leaves nothing behind); "" if none.
inline std::string temp_folder(const char* stem) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + stem + ".XXXXXX";
  return mkdtemp(dir.data()) ? dir : std::string();
}

}  // namespace volan::fuzz
