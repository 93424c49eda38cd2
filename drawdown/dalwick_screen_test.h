// What the drawdown program's tests read off its screens.
#pragma once

#include <string>
#include <vector>

#include "console/testing/scripted.h"
#include "console/testing/typed_lines.h"

namespace volan::drawdown {

using test_support::Lines;
using test_support::operator+;

// The 4-harness twill typed in: threads 1,2,3,4; treadles raising 1 and 2,
// 2 and 3, 3 and 4, 4 and 1; picks on treadles 1 to 4.
inline const Lines typed_twill = {"",    "4",   "4",   "1,2,3,4", "", "1,2",
                                  "2,3", "3,4", "4,1", "1,2,3,4", ""};

// Rows `first` to `last` (from 1) of the window, one character per cell:
// the hex digit of a full block's colour, "." for a blank in the text
// colours, "?" for anything else.
inline std::vector<std::string> colour_rows(const Screen& s, int first, int last, int columns) {
  std::vector<std::string> rows;
  for (int r = first - 1; r < last; ++r) {
    std::string row;
    for (int c = 0; c < columns; ++c) {
      std::uint8_t ch = s.char_at(r, c), attr = s.attr_at(r, c);
      if (ch == 219 && attr < 16)
        row += "0123456789ABCDEF"[attr];
      else if (ch == ' ' && attr == 7)
        row += '.';
      else
        row += '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// The screen waiting for typed line `n` (from 0) of a run, before the editor.
inline const Screen& waiting_for(const ScriptRun& run, size_t n) { return run.frames.at(n); }
// The editor's screen (the cell screen) waiting for its key or line `k` (from 0).
inline const CellScreen& editing(const ScriptRun& run, size_t k) { return run.cell_frames.at(k); }

}  // namespace volan::drawdown
