// A draft typed line by line: lists of whole numbers separated by commas,
// blanks or both; a comma may end a line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace volan::drawdown {

// The numbers of one typed line, each a whole number from 1 to `highest`.
// An empty line is an empty list. When a field is not such a number the
// list is refused and `message` names the field.
struct NumberList {
  std::vector<int> values;
  std::string message;  // empty when every field is a number in range
};
// `what` names a number in the message: "HARNESS" gives
// "2.5 IS NOT A HARNESS NUMBER FROM 1 TO 4".
NumberList parse_number_list(std::string_view line, int highest, const std::string& what);

// A count typed as a number: whole and from 1 to `highest`, or 0.
int whole_in_range(float value, int highest);

}  // namespace volan::drawdown
