#include "weaving/big_digits.h"

#include <algorithm>

namespace volan::weaving {

namespace {

// Four columns by five rows each; '#' drawn.
const char* const* pattern_of(char c) {
  static const char* const digits[10][big_height] = {
      {"####", "#  #", "#  #", "#  #", "####"}, {"  # ", " ## ", "  # ", "  # ", " ###"},
      {"####", "   #", "####", "#   ", "####"}, {"####", "   #", " ###", "   #", "####"},
      {"#  #", "#  #", "####", "   #", "   #"}, {"####", "#   ", "####", "   #", "####"},
      {"####", "#   ", "####", "#  #", "####"}, {"####", "   #", "  # ", " #  ", " #  "},
      {"####", "#  #", "####", "#  #", "####"}, {"####", "#  #", "####", "   #", "####"},
  };
  static const char* const slash[big_height] = {"   #", "  # ", "  # ", " #  ", "#   "};
  static const char* const dash[big_height] = {"    ", "    ", "####", "    ", "    "};
  static const char* const blank[big_height] = {"    ", "    ", "    ", "    ", "    "};
  if (c >= '0' && c <= '9') return digits[c - '0'];
  if (c == '/') return slash;
  if (c == '-') return dash;
  return blank;
}

}  // namespace

int big_width(std::string_view text, int scale) {
  if (text.empty()) return 0;
  return (static_cast<int>(text.size()) * big_advance - 1) * std::max(1, scale);
}

std::vector<std::vector<bool>> big_cells(std::string_view text, int scale) {
  scale = std::max(1, scale);
  std::vector<std::vector<bool>> rows(big_height * scale,
                                      std::vector<bool>(big_width(text, scale), false));
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* const* p = pattern_of(text[i]);
    for (int r = 0; r < big_height; ++r)
      for (int c = 0; c < 4; ++c) {
        if (p[r][c] != '#') continue;
        for (int dr = 0; dr < scale; ++dr)
          for (int dc = 0; dc < scale; ++dc)
            rows[r * scale + dr][(static_cast<int>(i) * big_advance + c) * scale + dc] = true;
      }
  }
  return rows;
}

}  // namespace volan::weaving
