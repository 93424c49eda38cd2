// Text the WIF reader and writer share: what a one-line value may hold, so a
// value read is written back as it was read.
#pragma once

#include <bit>
#include <cstddef>
#include <string>
#include <string_view>

#include "draft/wif.h"

namespace volan::draft::detail {

// The longest title and program name that keep their lines within the
// reader's limit.
inline constexpr std::size_t max_title = max_wif_line - sizeof "Title=" + 1;
inline constexpr std::size_t max_program = max_wif_line - sizeof "Source Program=" + 1;
// Written as the Source Program of a draft that names none.
inline constexpr std::string_view default_program = "VOLAN";

// The highest harness or treadle of a mask, from 1; 0 for none.
inline int highest(Mask mask) { return 64 - std::countl_zero(mask); }

inline bool blank(char c) { return c == ' ' || c == '\t'; }

inline std::string_view trim(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// A value as one line: control characters become blanks (a line end inside
// a title would start a line of its own), outer blanks go, and at most `most`
// bytes stay, cut before a UTF-8 continuation byte rather than inside a
// character.
inline std::string one_line(std::string_view text, std::size_t most) {
  std::string s(text);
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  std::string_view t = trim(s);
  if (t.size() > most) {
    std::size_t cut = most;
    while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
    t = trim(t.substr(0, cut));
  }
  return std::string(t);
}

}  // namespace volan::draft::detail
