// Drawdowns the analysis tests share, as the rows a weaver would type.
#pragma once

#include <string>
#include <vector>

#include "console/testing/typed_lines.h"

namespace volan::analysis::fixtures {

using test_support::Lines;
using test_support::operator+;

// The typed lines of one run: the counts, then the rows.
inline std::vector<std::string> typed(int rows, int columns,
                                      const std::vector<std::string>& drawdown) {
  std::vector<std::string> lines{std::to_string(rows), std::to_string(columns)};
  lines.insert(lines.end(), drawdown.begin(), drawdown.end());
  return lines;
}

inline const std::vector<std::string> worked_rows{"10101", "01110", "11011", "10101"};

// n rows and n columns, the 1 of each row one column further right.
inline std::vector<std::string> straight_draw(int n) {
  std::vector<std::string> rows;
  for (int r = 0; r < n; ++r) {
    std::string row(n, '0');
    row[r] = '1';
    rows.push_back(row);
  }
  return rows;
}

// `count` different rows of `columns` cells: row r holds r - 1 in binary.
inline std::vector<std::string> binary_rows(int count, int columns) {
  std::vector<std::string> rows;
  for (int r = 0; r < count; ++r) {
    std::string row;
    for (int c = columns - 1; c >= 0; --c) row.push_back((r >> c) & 1 ? '1' : '0');
    rows.push_back(row);
  }
  return rows;
}

// `rows` rows whose `count` columns all differ: column c holds c - 1 in binary.
inline std::vector<std::string> binary_columns(int count, int rows) {
  std::vector<std::string> out(rows, std::string(count, '0'));
  for (int c = 0; c < count; ++c)
    for (int r = 0; r < rows; ++r)
      if ((c >> r) & 1) out[r][c] = '1';
  return out;
}

}  // namespace volan::analysis::fixtures
