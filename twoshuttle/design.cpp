/*
 * Turns a typed repeat and a row's letters into screen columns, and checks the numbers typed for
 * colours and rows. The functions keep no state; pattern_columns builds on block_number and
 * repeat_count.
 */
#include "twoshuttle/design.h"

#include <cmath>

namespace volan::twoshuttle {

const std::array<const char*, 16> colour_names{
    "black",     "blue",          "green",       "cyan",
    "red",       "magenta",       "brown",       "white",
    "gray",      "light blue",    "light green", "light cyan",
    "light red", "light magenta", "yellow",      "high intensity white",
};

int block_number(unsigned char ch) { return ch - 'A' + 1; }

int repeat_count(int repeat_length) { return design_columns / repeat_length; }

std::string repeat_refusal(std::string_view repeat) {
  if (repeat.empty()) return " Please type at least one letter";
  if (repeat.size() > longest_repeat) return " One repeat has at most 50 letters";
  return {};
}

std::vector<int> pattern_columns(std::string_view repeat, std::string_view letters) {
  std::vector<int> columns;
  int length = static_cast<int>(repeat.size());
  // An empty repeat must leave before repeat_count divides by its length.
  if (length == 0) return columns;
  int repeats = repeat_count(length);
  for (unsigned char letter : letters) {
    int b = block_number(letter);
    // With repeat ABCBA and letter B, the second repeat (j = 2) gives 5 + 2 = 7 and 5 + 4 = 9.
    for (int j = 1; j <= repeats; ++j)
      for (int q = 1; q <= length; ++q)
        if (block_number(static_cast<unsigned char>(repeat[q - 1])) == b)
          columns.push_back((j - 1) * length + q);
  }
  return columns;
}

// std::round, halves away from zero, in floor and fabs, which the compiler
// does itself: the programs need no maths library to start.
int colour_number(float typed) {
  float whole = std::floor(std::fabs(typed));
  if (std::fabs(typed) - whole >= 0.5f) whole += 1;
  return static_cast<int>(std::copysign(whole, typed));
}

// Tests the number as typed, before rounding: 15.01 is refused although it would round to 15.
bool colour_in_range(float typed) { return typed >= 0 && typed <= 15; }

bool is_design_row(float typed) {
  return typed >= 1 && typed <= design_rows && typed == std::floor(typed);
}

}  // namespace volan::twoshuttle
