/*
 * Runs the typed dialogue: counts are asked for until they fit, then each row goes through
 * set_row, and the draft is derived once the last row is in.
 */
#include "analysis/entry.h"

#include <cmath>

namespace volan::analysis {

namespace {

int ask_count(Console& con, std::string_view prompt, int most) {
  for (;;) {
    float count = 0;
    con.input_values(prompt, true, {&count});
    if (fits_grid(count, most)) return static_cast<int>(count);
    con.print_items({count_refused});
  }
}

}  // namespace

bool fits_grid(float count, int most) {
  // The range test comes first, so ask_count converts only values an int can hold; 1.5 fails the
  // floor test.
  return count >= 1 && count <= static_cast<float>(most) && std::floor(count) == count;
}

void ask_counts(Console& con, Drawdown& drawdown) {
  drawdown.rows = ask_count(con, "NUMBER OF ROWS = ", most_rows);
  drawdown.columns = ask_count(con, "NUMBER OF COLUMNS = ", most_columns);
}

Draft enter_rows_and_derive(Console& con, Drawdown& drawdown) {
  for (int r = 1; r <= drawdown.rows; ++r) {
    std::string typed;
    con.input_values("", true, {&typed});
    set_row(drawdown, r, typed);
  }
  Draft draft = derive_draft(drawdown);
  switch (draft.passed) {
    case Limit::none:
      return draft;
    case Limit::harnesses:
      con.print_items({harness_limit_text});
      break;
    case Limit::treadles:
      con.print_items({treadle_limit_text});
      break;
  }
  // Nothing is returned after this call, so end_program must not come back.
  con.end_program();
}

}  // namespace volan::analysis
