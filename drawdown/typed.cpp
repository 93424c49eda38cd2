#include "drawdown/typed.h"

#include <cmath>

#include "console/screen/format.h"

namespace volan::drawdown {

int whole_in_range(float value, int highest) {
  if (!(value >= 1 && value <= static_cast<float>(highest)) || std::floor(value) != value) return 0;
  return static_cast<int>(value);
}

NumberList parse_number_list(std::string_view line, int highest, const std::string& what) {
  NumberList list;
  if (trim_blanks(line).empty()) return list;
  std::size_t pos = 0;
  for (;;) {
    std::size_t comma = line.find(',', pos);
    std::string_view field =
        trim_blanks(line.substr(pos, comma == line.npos ? line.npos : comma - pos));
    if (field.empty()) {
      list.values.clear();
      list.message = "A NUMBER IS MISSING NEXT TO A COMMA";
      return list;
    }
    ParsedNumber p = parse_number(field);
    int n = p.error == NumberError::none ? whole_in_range(p.value, highest) : 0;
    if (n == 0) {
      list.values.clear();
      list.message =
          std::string(field) + " IS NOT A " + what + " NUMBER FROM 1 TO " + std::to_string(highest);
      return list;
    }
    list.values.push_back(n);
    if (comma == line.npos) return list;
    pos = comma + 1;
  }
}

}  // namespace volan::drawdown
