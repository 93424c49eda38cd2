#include "blender/ask.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace volan::blender {

int whole_from_1(float value, int highest) {
  if (!(value >= 1 && value <= highest) || std::floor(value) != value) return 0;
  return static_cast<int>(value);
}

int whole_typed(std::string_view typed, int highest) {
  std::size_t begin = typed.find_first_not_of(' ');
  if (begin == std::string_view::npos) return 0;
  std::size_t end = typed.find_last_not_of(' ') + 1;
  std::string field(typed.substr(begin, end - begin));
  if (field.find_first_not_of("0123456789.") != std::string::npos) return 0;
  char* stop = nullptr;
  double value = std::strtod(field.c_str(), &stop);
  if (stop != field.c_str() + field.size()) return 0;
  if (!(value >= 1 && value <= highest) || std::floor(value) != value) return 0;
  return static_cast<int>(value);
}

}  // namespace volan::blender
