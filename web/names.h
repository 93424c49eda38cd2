// The names of files in a session folder that the server reads or writes:
// one name of the folder itself, never a path, a hidden file or a control
// character; and a name as the page is given it (always UTF-8) and the
// bytes of the name the page sends back.
#pragma once

#include <string>
#include <string_view>

#include "os/utf8.h"

namespace volan::web {

inline bool is_plain_file_name(std::string_view name) {
  if (name.empty() || name.size() > 255 || name[0] == '.') return false;
  for (unsigned char c : name)
    if (c == '/' || c < 0x20 || c == 0x7f) return false;
  return true;
}

inline std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

inline bool lower_ending(std::string_view name, std::string_view ending) {
  if (name.size() <= ending.size()) return false;
  std::string_view tail = name.substr(name.size() - ending.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != ending[i]) return false;
  }
  return true;
}

// A draft file by its name: WIF, Fiberworks .dtx, WeavePoint .wpo.
inline bool has_draft_ending(std::string_view name) {
  return lower_ending(name, ".wif") || lower_ending(name, ".dtx") || lower_ending(name, ".wpo");
}

// The bytes that stand for themselves in a name as listed are whole UTF-8
// characters; every other byte b (0x80 to 0xFF: not UTF-8, or a character
// of the range that stands for bytes) is listed as the character
// U+F700 + b, of the private use area, which maps it back.
inline constexpr char32_t listed_byte_base = 0xF700;

// The length of the UTF-8 character at `s[at]` and its code point; 0 when
// the bytes there are no whole character (overlong, a surrogate, cut short).
inline std::size_t utf8_character(std::string_view s, std::size_t at, char32_t& code) {
  unsigned char c = static_cast<unsigned char>(s[at]);
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || at + n > s.size()) return 0;
  code = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t i = 1; i < n; ++i) {
    unsigned char t = static_cast<unsigned char>(s[at + i]);
    if ((t >> 6) != 2) return 0;
    code = code << 6 | (t & 0x3F);
  }
  static const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

inline bool stands_for_byte(char32_t code) {
  return code >= listed_byte_base + 0x80 && code <= listed_byte_base + 0xFF;
}

// A file's name as the page lists it: valid UTF-8 whatever its bytes.
inline std::string listed_name(std::string_view name) {
  std::string out;
  for (std::size_t at = 0; at < name.size();) {
    char32_t code = 0;
    std::size_t n = utf8_character(name, at, code);
    if (n > 0 && !stands_for_byte(code)) {
      out.append(name.substr(at, n));
      at += n;
      continue;
    }
    for (std::size_t i = 0; i < (n ? n : 1); ++i)
      os::append_utf8(out, listed_byte_base + static_cast<unsigned char>(name[at + i]));
    at += n ? n : 1;
  }
  return out;
}

// The bytes of the name the page sends back (as listed_name gave it). A
// name that is not UTF-8 is taken as its bytes.
inline std::string name_from_page(std::string_view given) {
  std::string out;
  for (std::size_t at = 0; at < given.size();) {
    char32_t code = 0;
    std::size_t n = utf8_character(given, at, code);
    if (n == 0) return std::string(given);
    if (stands_for_byte(code))
      out += static_cast<char>(code - listed_byte_base);
    else
      out.append(given.substr(at, n));
    at += n;
  }
  return out;
}

}  // namespace volan::web
