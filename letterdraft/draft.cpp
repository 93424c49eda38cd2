#include "letterdraft/draft.h"

#include <vector>

namespace volan::letterdraft {

namespace {

// A cell's value is the number its digits form; an empty cell is 0.
int cell_value(const std::string& cell) {
  int value = 0;
  for (char c : cell) value = value * 10 + (c - '0');
  return value;
}

bool neighbours(int difference) {
  return difference == 1 || difference == -1 || difference == 3 || difference == -3;
}

// Which thread goes between two threads that are not neighbours, given the
// difference of their harnesses and the first one. The new cell holds the
// inserted thread followed by the thread that was there.
struct Insertion {
  int difference;
  int current;
  const char* cell;
};
constexpr Insertion insertions[] = {
    {-2, 1, "23"}, {-2, 2, "34"}, {0, 1, "21"}, {0, 2, "32"},
    {0, 3, "43"},  {0, 4, "14"},  {2, 3, "21"}, {2, 4, "32"},
};

}  // namespace

std::string letter_numbers(std::string_view name) {
  std::string digits;
  char last_capital_digit = 0;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') last_capital_digit = static_cast<char>('1' + (c - 'A') % 4);
    if (last_capital_digit != 0) digits += last_capital_digit;
  }
  return digits;
}

std::string smoothing_pass(std::string_view threads) {
  const size_t length = threads.size();
  // Cells 1 to length hold the threads; cell length + 1 stays empty.
  std::vector<std::string> cells(length + 2);
  for (size_t j = 1; j <= length; ++j) cells[j] = std::string(1, threads[j - 1]);
  for (size_t j = 1; j <= length; ++j) {
    int current = cell_value(cells[j]);
    int next = cell_value(cells[j + 1]);
    int difference = current - next;
    if (neighbours(difference)) continue;
    for (const Insertion& insertion : insertions) {
      if (insertion.difference == difference && insertion.current == current) {
        cells[j + 1] = insertion.cell;
        break;
      }
    }
  }
  std::string joined;
  for (size_t j = 1; j <= length; ++j) joined += cells[j];
  return joined;
}

std::string join_repeat(std::string_view threading) {
  std::string joined(threading);
  if (threading.empty()) return joined;
  int first = threading.front() - '0';
  int last = threading.back() - '0';
  if (neighbours(first - last)) return joined;
  if (first % 2 == 0 && last % 2 == 0)
    joined += '3';
  else if (first % 2 == 1 && last % 2 == 1)
    joined += '2';
  return joined;
}

std::string three_repeats(std::string_view threading) {
  std::string repeated;
  for (int i = 0; i < 3; ++i) repeated += threading;
  return repeated;
}

std::string lift_sequence(std::string_view threading) {
  std::string lifts;
  for (size_t j = 0; j + 1 < threading.size(); ++j) {
    char a = threading[j], b = threading[j + 1];
    auto is = [&](char x, char y) { return (a == x && b == y) || (a == y && b == x); };
    if (is('1', '2'))
      lifts += "12";
    else if (is('2', '3'))
      lifts += "23";
    else if (is('3', '4'))
      lifts += "34";
    else if (is('4', '1'))
      lifts += "41";
  }
  return lifts;
}

std::string drawdown_row(std::string_view threading, std::string_view lift) {
  std::string row;
  for (char thread : threading) row += lift.find(thread) != std::string_view::npos ? 'X' : ' ';
  return row;
}

}  // namespace volan::letterdraft
