#include "editor/kept.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "os/capitals.h"

namespace volan::editor {

namespace {

constexpr std::string_view limit_key = "Float Limit";

bool same(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return os::upper(x) == os::upper(y);
         });
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The line's value when it is the limit's line.
std::optional<std::string_view> limit_value(std::string_view line) {
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos || !same(trimmed(line.substr(0, equals)), limit_key))
    return std::nullopt;
  return trimmed(line.substr(equals + 1));
}

draft::OtherSection* own_section(draft::Draft& d) {
  for (draft::OtherSection& o : d.other_sections)
    if (same(trimmed(o.name), kept_section)) return &o;
  return nullptr;
}

}  // namespace

std::optional<int> kept_float_limit(const draft::Draft& d) {
  for (const draft::OtherSection& o : d.other_sections) {
    if (!same(trimmed(o.name), kept_section)) continue;
    for (const std::string& line : o.lines) {
      std::optional<std::string_view> value = limit_value(line);
      if (!value) continue;
      int n = 0;
      auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), n);
      if (ec == std::errc{} && end == value->data() + value->size() && n >= 1 &&
          n <= most_float_limit)
        return n;
    }
  }
  return std::nullopt;
}

void keep_float_limit(draft::Draft& d, int limit) {
  draft::OtherSection* own = own_section(d);
  if (!own) {
    if (limit == default_float_limit) return;
    d.other_sections.push_back({kept_section, {}});
    own = &d.other_sections.back();
  }
  std::string line = std::string(limit_key) + "=" + std::to_string(limit);
  for (std::string& l : own->lines)
    if (limit_value(l)) {
      l = line;
      return;
    }
  own->lines.push_back(line);
}

}  // namespace volan::editor
