#include "editor/colour_names.h"

#include <charconv>
#include <string>

#include "os/capitals.h"

namespace volan::editor {

// The web's values where the web has the name; natural, ecru, rust and
// charcoal as yarn shops show them.
const std::vector<NamedColour>& colour_names() {
  static const std::vector<NamedColour> names = {
      {"BLACK", {0, 0, 0}},          {"CHARCOAL", {54, 69, 79}},    {"GREY", {128, 128, 128}},
      {"SILVER", {192, 192, 192}},   {"WHITE", {255, 255, 255}},    {"NATURAL", {240, 234, 214}},
      {"ECRU", {194, 178, 128}},     {"IVORY", {255, 255, 240}},    {"LINEN", {250, 240, 230}},
      {"CREAM", {255, 253, 208}},    {"BEIGE", {245, 245, 220}},    {"WHEAT", {245, 222, 179}},
      {"TAN", {210, 180, 140}},      {"KHAKI", {240, 230, 140}},    {"BROWN", {165, 42, 42}},
      {"CHOCOLATE", {210, 105, 30}}, {"RUST", {183, 65, 14}},       {"MAROON", {128, 0, 0}},
      {"RED", {255, 0, 0}},          {"CRIMSON", {220, 20, 60}},    {"SALMON", {250, 128, 114}},
      {"CORAL", {255, 127, 80}},     {"PINK", {255, 192, 203}},     {"ORANGE", {255, 165, 0}},
      {"GOLD", {255, 215, 0}},       {"YELLOW", {255, 255, 0}},     {"OLIVE", {128, 128, 0}},
      {"LIME", {0, 255, 0}},         {"GREEN", {0, 128, 0}},        {"FOREST", {34, 139, 34}},
      {"TEAL", {0, 128, 128}},       {"TURQUOISE", {64, 224, 208}}, {"AQUA", {0, 255, 255}},
      {"SKY BLUE", {135, 206, 235}}, {"BLUE", {0, 0, 255}},         {"NAVY", {0, 0, 128}},
      {"INDIGO", {75, 0, 130}},      {"PURPLE", {128, 0, 128}},     {"VIOLET", {238, 130, 238}},
      {"PLUM", {221, 160, 221}},     {"LAVENDER", {230, 230, 250}}, {"MAGENTA", {255, 0, 255}},
  };
  return names;
}

namespace {

// Other spellings of the names above.
struct Alias {
  const char* alias;
  const char* name;
};
constexpr Alias aliases[] = {{"GRAY", "GREY"},        {"CYAN", "AQUA"},
                             {"FUCHSIA", "MAGENTA"},  {"FORESTGREEN", "FOREST"},
                             {"OFFWHITE", "NATURAL"}, {"UNDYED", "NATURAL"}};

// Capitals, blanks gone: how names are compared.
std::string folded(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '-') out += os::upper(c);
  return out;
}

std::optional<draft::Rgb> named(std::string_view typed) {
  std::string want = folded(typed);
  for (const Alias& a : aliases)
    if (want == a.alias) want = a.name;
  for (const NamedColour& n : colour_names())
    if (folded(n.name) == want) return n.rgb;
  return std::nullopt;
}

std::optional<draft::Rgb> hex(std::string_view s) {
  if (s.size() != 7 || s[0] != '#') return std::nullopt;
  unsigned value = 0;
  auto [end, ec] = std::from_chars(s.data() + 1, s.data() + 7, value, 16);
  if (ec != std::errc{} || end != s.data() + 7) return std::nullopt;
  return draft::Rgb{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                    static_cast<std::uint8_t>(value)};
}

// Three whole numbers from 0 to 255, parted by commas, blanks or both.
std::optional<draft::Rgb> channels(std::string_view s) {
  int v[3];
  int n = 0;
  std::size_t at = 0;
  bool parted = true;  // a comma or the start: a number may come
  while (at < s.size()) {
    char c = s[at];
    if (c == ' ' || c == '\t') {
      ++at;
    } else if (c == ',') {
      if (parted) return std::nullopt;  // ",," or a leading comma
      parted = true;
      ++at;
    } else {
      if (n == 3) return std::nullopt;
      int x = 0;
      auto [end, ec] = std::from_chars(s.data() + at, s.data() + s.size(), x);
      if (ec != std::errc{} || end == s.data() + at || x < 0 || x > 255) return std::nullopt;
      v[n++] = x;
      at = static_cast<std::size_t>(end - s.data());
      parted = false;
      if (at < s.size() && s[at] != ' ' && s[at] != '\t' && s[at] != ',') return std::nullopt;
    }
  }
  if (n != 3 || parted) return std::nullopt;
  return draft::Rgb{static_cast<std::uint8_t>(v[0]), static_cast<std::uint8_t>(v[1]),
                    static_cast<std::uint8_t>(v[2])};
}

}  // namespace

std::optional<draft::Rgb> parse_colour(std::string_view typed) {
  while (!typed.empty() && (typed.front() == ' ' || typed.front() == '\t')) typed.remove_prefix(1);
  while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\t')) typed.remove_suffix(1);
  if (typed.empty()) return std::nullopt;
  if (std::optional<draft::Rgb> c = hex(typed)) return c;
  if (std::optional<draft::Rgb> c = channels(typed)) return c;
  return named(typed);
}

}  // namespace volan::editor
