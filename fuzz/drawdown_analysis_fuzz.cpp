// The drawdown analysis on any typed drawdown: rows of the input are the typed
// rows, the first row's length the column count (both capped at the grids).
// When the drawdown passes no limit, the threading, tie-up and treadling must
// weave the drawdown back, cell for cell.
#include <algorithm>
#include <set>
#include <vector>

#include "analysis/derive.h"
#include "fuzz/check.h"

using namespace volan;
using namespace volan::analysis;

namespace {

// The harness a column is threaded on (the treadle a row is woven with):
// the cells of lines 1 to `most` hold only 0s and 1s, with one 1, at a line
// no higher than `count`.
template <typename Cell>
int only_one(int count, int most, Cell cell) {
  int found = 0;
  for (int l = 1; l <= most; ++l) {
    int v = cell(l);
    FUZZ_CHECK(v == 0 || v == 1);
    if (v == 1) {
      FUZZ_CHECK(found == 0);
      found = l;
    }
  }
  FUZZ_CHECK(found >= 1 && found <= count);
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> typed = fuzz::lines_of(fuzz::as_text(data, size), most_rows);
  if (typed.empty()) typed.emplace_back();
  Drawdown d;
  d.rows = static_cast<int>(typed.size());
  d.columns = std::clamp(static_cast<int>(typed[0].size()), 1, most_columns);
  for (int r = 1; r <= d.rows; ++r) set_row(d, r, typed[r - 1]);

  std::set<std::vector<int>> columns, rows;
  for (int c = 1; c <= d.columns; ++c) {
    std::vector<int> column;
    for (int r = 1; r <= d.rows; ++r) column.push_back(d.cells(r, c));
    columns.insert(column);
  }
  for (int r = 1; r <= d.rows; ++r) {
    std::vector<int> row;
    for (int c = 1; c <= d.columns; ++c) row.push_back(d.cells(r, c));
    rows.insert(row);
  }

  Draft draft = derive_draft(d);
  int kinds_of_column = static_cast<int>(columns.size());
  int kinds_of_row = static_cast<int>(rows.size());
  if (kinds_of_column > most_harnesses) {
    FUZZ_CHECK(draft.passed == Limit::harnesses);
    return 0;
  }
  if (kinds_of_row > most_treadles) {
    FUZZ_CHECK(draft.passed == Limit::treadles);
    return 0;
  }
  FUZZ_CHECK(draft.passed == Limit::none);
  FUZZ_CHECK(draft.harnesses == kinds_of_column);
  FUZZ_CHECK(draft.treadles == kinds_of_row);

  // Harnesses are numbered as new columns appear from the left, treadles as
  // new rows appear from the top.
  std::vector<int> harness(d.columns + 1), treadle(d.rows + 1);
  int highest = 0;
  for (int c = 1; c <= d.columns; ++c) {
    harness[c] =
        only_one(draft.harnesses, most_harnesses, [&](int h) { return draft.threading(h, c); });
    FUZZ_CHECK(harness[c] <= highest + 1);
    highest = std::max(highest, harness[c]);
  }
  highest = 0;
  for (int r = 1; r <= d.rows; ++r) {
    treadle[r] =
        only_one(draft.treadles, most_treadles, [&](int t) { return draft.treadling(r, t); });
    FUZZ_CHECK(treadle[r] <= highest + 1);
    highest = std::max(highest, treadle[r]);
  }

  // Threading, tie-up and treadling weave the drawdown back.
  for (int r = 1; r <= d.rows; ++r)
    for (int c = 1; c <= d.columns; ++c)
      FUZZ_CHECK(d.cells(r, c) == draft.tie_up(harness[c], treadle[r]));

  // The rising-shed tie-up is the complement over the draft, empty beyond it.
  auto lifted = rising_shed(draft);
  for (int h = 1; h <= most_harnesses; ++h)
    for (int t = 1; t <= most_treadles; ++t) {
      bool inside = h <= draft.harnesses && t <= draft.treadles;
      FUZZ_CHECK(lifted(h, t) == (inside ? 1 - draft.tie_up(h, t) : 0));
      if (!inside) FUZZ_CHECK(draft.tie_up(h, t) == 0);
    }
  return 0;
}
