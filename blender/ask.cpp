#include "blender/ask.h"

#include <cmath>
#include <string>

#include "console/screen/format.h"

namespace volan::blender {

int whole_from_1(float value, int highest) {
  if (!(value >= 1 && value <= highest) || std::floor(value) != value) return 0;
  return static_cast<int>(value);
}

// A number as the suite reads every number field ("12.0" is 12, "1E3" is
// 1000), so that the step's width takes what the number of steps takes.
int whole_typed(std::string_view typed, int highest) {
  std::string_view field = trim_blanks(typed);
  if (field.empty()) return 0;
  ParsedNumber n = parse_number(field);
  if (n.error != NumberError::none) return 0;
  return whole_from_1(n.value, highest);
}

}  // namespace volan::blender
