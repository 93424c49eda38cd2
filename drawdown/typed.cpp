/*
 * Reads the numbers of a typed draft. parse_number_list cuts a line into fields and puts each
 * parsed one through whole_in_range, whose 0 can mean refusal because the range starts at 1.
 */
#include "drawdown/typed.h"

#include <cmath>

#include "console/screen/format.h"

namespace volan::drawdown {

int whole_in_range(float value, int highest) {
  // The range test is negated so that NaN, which fails both comparisons, gives 0 too. It also has
  // to pass before the cast, as a float too large for an int has no defined result.
  if (!(value >= 1 && value <= static_cast<float>(highest)) || std::floor(value) != value) return 0;
  return static_cast<int>(value);
}

NumberList parse_number_list(std::string_view line, int highest, const std::string& what) {
  NumberList list;
  auto refuse = [&](std::string message) {
    // Numbers read before the bad field are dropped, so a refused line adds nothing to the draft.
    list.values.clear();
    list.message = std::move(message);
    return list;
  };
  bool after_number = false;  // a comma here parts two numbers
  std::size_t pos = 0;
  while (pos < line.size()) {
    char c = line[pos];
    if (c == ' ' || c == '\t') {
      ++pos;
    } else if (c == ',') {
      // A comma needs a number since the last comma: "1, ,2" is refused at its second comma, while
      // "1,2," passes because nothing has to follow.
      if (!after_number) return refuse("A NUMBER IS MISSING NEXT TO A COMMA");
      after_number = false;
      ++pos;
    } else {
      std::size_t end = line.find_first_of(" \t,", pos);
      std::string_view field = line.substr(pos, end == line.npos ? line.npos : end - pos);
      ParsedNumber p = parse_number(field);
      int n = p.error == NumberError::none ? whole_in_range(p.value, highest) : 0;
      if (n == 0)
        return refuse(std::string(field) + " IS NOT A " + what + " NUMBER FROM 1 TO " +
                      std::to_string(highest));
      list.values.push_back(n);
      after_number = true;
      pos = end == line.npos ? line.size() : end;
    }
  }
  return list;
}

}  // namespace volan::drawdown
