// Text the WIF reader and writer share: what a one-line value may hold, so a
// value read is written back as it was read.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <string>
#include <string_view>

#include "draft/wif.h"
#include "os/capitals.h"

namespace volan::draft::detail {

// The longest title, program name and units that keep their lines within
// the reader's limit.
inline constexpr std::size_t max_title = max_wif_line - sizeof "Title=" + 1;
inline constexpr std::size_t max_program = max_wif_line - sizeof "Source Program=" + 1;
inline constexpr std::size_t max_units = max_wif_line - sizeof "Units=" + 1;
inline constexpr std::size_t max_version = max_wif_line - sizeof "Source Version=" + 1;

// The sections the reader reads, in the order of its own list; a section of
// any other name is kept as it came and written back so.
inline constexpr std::array<std::string_view, 19> read_sections = {
    "WIF",         "CONTENTS",     "TEXT",           "NOTES",        "WEAVING",
    "WARP",        "WEFT",         "COLOR PALETTE",  "COLOR TABLE",  "WARP COLORS",
    "WEFT COLORS", "WARP SPACING", "WARP THICKNESS", "WEFT SPACING", "WEFT THICKNESS",
    "THREADING",   "TIEUP",        "TREADLING",      "LIFTPLAN"};

// Key and section names are the same in any case.
inline bool same(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (os::upper(a[i]) != os::upper(b[i])) return false;
  return true;
}

// The largest file of the weaving a draft within the limits makes, text and
// kept sections aside: every thread on every harness, every pick on every
// treadle (or harness), a colour of its own for each thread and pick, a
// spacing and a thickness for each, every text at its longest.
constexpr std::size_t digits(long n) { return n < 10 ? 1 : 1 + digits(n / 10); }
constexpr std::size_t list_chars(int most) {  // "1,2,...,most"
  std::size_t chars = most - 1;
  for (int n = 1; n <= most; ++n) chars += digits(n);
  return chars;
}
// Lines "1=value" to "count=value", each with its line end.
constexpr std::size_t lines_chars(int count, std::size_t value) {
  return list_chars(count) - (count - 1) + count * (1 + value + 2);
}
// The shortest text of a double that reads back as it is at most 17 digits,
// a point and an exponent: "2.2250738585072014e-308".
inline constexpr std::size_t max_measure_chars = 23;
inline constexpr int max_colour_count = max_threads + max_picks;
inline constexpr std::size_t max_woven_bytes =
    32 * 1024  // the sections' headers and counts, [CONTENTS], and the dated comment, title,
               // program, its version and units at their longest (4 KB each)
    + lines_chars(max_colour_count, 11)                                           // [COLOR TABLE]
    + lines_chars(max_threads, digits(max_colour_count))                          // [WARP COLORS]
    + lines_chars(max_picks, digits(max_colour_count))                            // [WEFT COLORS]
    + 2 * lines_chars(max_threads, max_measure_chars)                             // warp spacing...
    + 2 * lines_chars(max_picks, max_measure_chars)                               // weft thickness
    + lines_chars(max_threads, list_chars(max_harnesses))                         // [THREADING]
    + lines_chars(max_treadles, list_chars(max_harnesses))                        // [TIEUP]
    + lines_chars(max_picks, list_chars(std::max(max_harnesses, max_treadles)));  // the picks
static_assert(max_woven_bytes + max_kept_bytes <= max_wif_bytes);

// Whether a [TEXT] entry (its key and value as one line each) is written
// as "key=value" and read back as it is: the title apart, and no key that
// would make the line a comment or a section header.
inline bool kept_text_entry(std::string_view key, std::string_view value) {
  if (same(key, "Title") || key.find('=') != std::string_view::npos) return false;
  if (!key.empty() && key[0] == ';') return false;
  return key.empty() || key[0] != '[' ||
         (key.find(']') == std::string_view::npos && value.find(']') == std::string_view::npos);
}

// The keys of [WEAVING], [WARP] and [WEFT] that the reader reads; any other
// entry of those sections is kept as it came (Draft::other_entries).
inline bool read_key(std::string_view section, std::string_view key) {
  if (same(section, "WEAVING"))
    return same(key, "Shafts") || same(key, "Treadles") || same(key, "Rising Shed");
  return same(key, "Threads") || same(key, "Color") || same(key, "Units") || same(key, "Spacing") ||
         same(key, "Thickness");
}

// Where `name` is in read_sections, or -1.
inline int read_section(std::string_view name) {
  for (std::size_t i = 0; i < read_sections.size(); ++i)
    if (same(name, read_sections[i])) return static_cast<int>(i);
  return -1;
}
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

// A title, a program name or a line of notes as UTF-8, whatever the file
// held: text that is not UTF-8 is read as the Windows code page (1252) older
// programs saved it in; then as one_line.
std::string text_of(std::string_view value, std::size_t most);

}  // namespace volan::draft::detail
