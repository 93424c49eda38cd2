#include "analysis/derive.h"

namespace volan::analysis {

namespace {

bool columns_alike(const Drawdown& d, int a, int b) {
  for (int r = 1; r <= d.rows; ++r)
    if (d.cells(r, a) != d.cells(r, b)) return false;
  return true;
}

bool rows_alike(const Drawdown& d, int a, int b) {
  for (int c = 1; c <= d.columns; ++c)
    if (d.cells(a, c) != d.cells(b, c)) return false;
  return true;
}

// Threads every column on a harness, one pass per harness: the first
// column still unthreaded opens the harness, and every later unthreaded
// column alike with it joins it. False when the columns need more than
// most_harnesses.
bool thread(const Drawdown& d, Draft& draft) {
  std::array<bool, most_columns + 1> assigned{};
  for (int k = 1;; ++k) {
    int reference = 0;
    bool column_left = false;
    for (int c = 1; c <= d.columns; ++c) {
      if (assigned[c]) continue;
      if (reference == 0 || columns_alike(d, reference, c)) {
        if (reference == 0) reference = c;
        draft.threading(k, c) = 1;
        assigned[c] = true;
      } else {
        column_left = true;
      }
    }
    if (!column_left) {
      draft.harnesses = k;
      return true;
    }
    if (k == most_harnesses) return false;
  }
}

// Ties up a treadle from the row that opens it: the harnesses with a thread
// marked 1 in that row.
void tie(const Drawdown& d, Draft& draft, int treadle, int row) {
  for (int h = 1; h <= draft.harnesses; ++h) {
    bool tied = false;
    for (int c = 1; c <= d.columns && !tied; ++c)
      tied = d.cells(row, c) == 1 && draft.threading(h, c) == 1;
    draft.tie_up(h, treadle) = tied ? 1 : 0;
  }
}

// Gives every row a treadle, as the threading gives every column a harness.
bool treadle(const Drawdown& d, Draft& draft) {
  std::array<bool, most_rows + 1> assigned{};
  for (int t = 1;; ++t) {
    int reference = 0;
    bool row_left = false;
    for (int r = 1; r <= d.rows; ++r) {
      if (assigned[r]) continue;
      if (reference == 0) {
        reference = r;
        tie(d, draft, t, r);
      } else if (!rows_alike(d, reference, r)) {
        row_left = true;
        continue;
      }
      draft.treadling(r, t) = 1;
      assigned[r] = true;
    }
    if (!row_left) {
      draft.treadles = t;
      return true;
    }
    if (t == most_treadles) return false;
  }
}

}  // namespace

void set_row(Drawdown& drawdown, int row, std::string_view typed) {
  for (int c = 1; c <= drawdown.columns; ++c) {
    bool crossing = c <= static_cast<int>(typed.size()) && typed[c - 1] == '1';
    drawdown.cells(row, c) = crossing ? 1 : 0;
  }
}

Draft derive_draft(const Drawdown& drawdown) {
  assert(drawdown.rows >= 1 && drawdown.rows <= most_rows);
  assert(drawdown.columns >= 1 && drawdown.columns <= most_columns);
  Draft draft;
  if (!thread(drawdown, draft))
    draft.passed = Limit::harnesses;
  else if (!treadle(drawdown, draft))
    draft.passed = Limit::treadles;
  return draft;
}

Grid<most_harnesses, most_treadles> rising_shed(const Draft& draft) {
  Grid<most_harnesses, most_treadles> lifted;
  for (int h = 1; h <= draft.harnesses; ++h)
    for (int t = 1; t <= draft.treadles; ++t) lifted(h, t) = draft.tie_up(h, t) == 1 ? 0 : 1;
  return lifted;
}

}  // namespace volan::analysis
