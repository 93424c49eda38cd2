// The names of files in a session folder that the server reads or writes:
// one name of the folder itself, never a path, a hidden file or a control
// character.
#pragma once

#include <string>
#include <string_view>

namespace volan::web {

inline bool is_plain_file_name(std::string_view name) {
  if (name.empty() || name.size() > 255 || name[0] == '.') return false;
  for (unsigned char c : name)
    if (c == '/' || c < 0x20 || c == 0x7f) return false;
  return true;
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

}  // namespace volan::web
