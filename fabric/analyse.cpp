#include "fabric/analyse.h"

#include <cstddef>

namespace volan::fabric {

namespace {

// The mark of a row at a column (from 1); a row that ends before the column
// has none there.
bool has_mark(const std::string& row, int column, char mark) {
  return static_cast<int>(row.size()) >= column && row[column - 1] == mark;
}

// Columns to harnesses, from the right: the rightmost column is always on
// harness 1. A column's marks are read from row 1 upward; a row too short for
// the column adds nothing, so equal sequences also mean the same rows reach
// both columns.
void thread_columns(const std::vector<std::string>& rows, FabricAnalysis& a) {
  a.harness_of_column.assign(a.pattern_width, 0);
  for (int c = a.pattern_width; c >= 1; --c) {
    std::string sequence;
    for (const std::string& row : rows)
      if (static_cast<int>(row.size()) >= c) sequence += row[c - 1];
    int harness = 0;
    for (int h = 1; h <= a.harness_count() && harness == 0; ++h)
      if (a.mark_sequences[h - 1] == sequence) harness = h;
    if (harness == 0) {
      a.mark_sequences.push_back(sequence);
      a.first_column_of_harness.push_back(c);
      a.tie_up.emplace_back();
      harness = a.harness_count();
    }
    a.harness_of_column[c - 1] = harness;
  }
}

// Rows to treadles, from the bottom: row 1 is always on treadle 1. Rows are
// compared as whole text, so a row that differs only beyond the pattern width
// gets a treadle of its own. A new treadle raises every harness whose columns
// show the warp in the row that created it; a harness whose column the row
// does not reach stays down.
void treadle_rows(const std::vector<std::string>& rows, FabricAnalysis& a) {
  a.treadle_of_row.assign(rows.size(), 0);
  for (std::size_t r = 1; r <= rows.size(); ++r) {
    const std::string& row = rows[r - 1];
    int treadle = 0;
    for (int t = 1; t <= a.treadle_count() && treadle == 0; ++t)
      if (rows[a.first_row_of_treadle[t - 1] - 1] == row) treadle = t;
    if (treadle == 0) {
      a.first_row_of_treadle.push_back(static_cast<int>(r));
      treadle = a.treadle_count();
      for (int h = 1; h <= a.harness_count(); ++h)
        a.tie_up[h - 1] += has_mark(row, a.first_column_of_harness[h - 1], warp_mark) ? 'O' : ' ';
    }
    a.treadle_of_row[r - 1] = treadle;
  }
}

}  // namespace

FabricAnalysis analyse_fabric(const std::vector<std::string>& rows) {
  FabricAnalysis a;
  a.pattern_width = rows.empty() ? 0 : static_cast<int>(rows.front().size());
  thread_columns(rows, a);
  treadle_rows(rows, a);
  return a;
}

std::vector<std::string> draft_lines(const std::vector<std::string>& rows,
                                     const FabricAnalysis& a) {
  std::vector<std::string> lines;
  // A crossing that is neither mark, or one beyond a short row's end, draws
  // nothing, so the ":" of that line stands further left.
  for (std::size_t r = rows.size(); r >= 1; --r) {
    std::string line;
    for (int c = 1; c <= a.pattern_width; ++c) {
      if (has_mark(rows[r - 1], c, warp_mark))
        line += 'X';
      else if (has_mark(rows[r - 1], c, weft_mark))
        line += ' ';
    }
    line += ':';
    for (int t = 1; t <= a.treadle_count(); ++t) line += t == a.treadle_of_row[r - 1] ? 'X' : ' ';
    lines.push_back(line);
  }
  lines.push_back(std::string(a.pattern_width, '-') + '+' + std::string(a.treadle_count(), '-'));
  for (int h = a.harness_count(); h >= 1; --h) {
    std::string line;
    for (int c = 1; c <= a.pattern_width; ++c) line += a.harness_of_column[c - 1] == h ? 'X' : ' ';
    lines.push_back(line + ':' + a.tie_up[h - 1]);
  }
  return lines;
}

}  // namespace volan::fabric
