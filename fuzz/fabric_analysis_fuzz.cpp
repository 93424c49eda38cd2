// The fabric analysis on any typed pattern: the input's lines are the rows,
// from the bottom of the cloth, up to the first empty one, as the entry takes
// them (at most 80 rows of at most 255 characters, the longest typed line).
// The threading, treadling and tie-up must weave the pattern back.
#include <algorithm>
#include <string>
#include <vector>

#include "fabric/analyse.h"
#include "fuzz/check.h"

using namespace volan;
using namespace volan::fabric;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> rows;
  for (std::string& line : fuzz::lines_of(fuzz::as_text(data, size), 80)) {
    if (line.empty()) break;
    line.resize(std::min<std::size_t>(line.size(), 255));
    rows.push_back(std::move(line));
  }
  FabricAnalysis a = analyse_fabric(rows);
  const int width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  const int harnesses = a.harness_count(), treadles = a.treadle_count();
  FUZZ_CHECK(a.pattern_width == width);
  FUZZ_CHECK(static_cast<int>(a.harness_of_column.size()) == width);
  FUZZ_CHECK(a.first_column_of_harness.size() == a.mark_sequences.size());
  FUZZ_CHECK(static_cast<int>(a.tie_up.size()) == harnesses);
  FUZZ_CHECK(a.treadle_of_row.size() == rows.size());

  auto reaches = [&](int r, int c) { return static_cast<int>(rows[r - 1].size()) >= c; };
  auto column_marks = [&](int c) {
    std::string marks;
    for (int r = 1; r <= static_cast<int>(rows.size()); ++r)
      if (reaches(r, c)) marks += rows[r - 1][c - 1];
    return marks;
  };

  // Every column is on a harness in range, numbered as new columns appear
  // from the right; columns share a harness exactly when their marks agree.
  int highest = 0;
  for (int c = width; c >= 1; --c) {
    int h = a.harness_of_column[c - 1];
    FUZZ_CHECK(h >= 1 && h <= harnesses);
    FUZZ_CHECK(h <= highest + 1);
    highest = std::max(highest, h);
    FUZZ_CHECK(a.mark_sequences[h - 1] == column_marks(c));
  }
  for (int h = 1; h <= harnesses; ++h) {
    int first = a.first_column_of_harness[h - 1];
    FUZZ_CHECK(first >= 1 && first <= width && a.harness_of_column[first - 1] == h);
    for (int g = 1; g < h; ++g) FUZZ_CHECK(a.mark_sequences[g - 1] != a.mark_sequences[h - 1]);
    FUZZ_CHECK(static_cast<int>(a.tie_up[h - 1].size()) == treadles);
  }

  // Every row is on a treadle in range, numbered from the bottom up; rows
  // share a treadle exactly when they are the same text.
  highest = 0;
  for (std::size_t r = 1; r <= rows.size(); ++r) {
    int t = a.treadle_of_row[r - 1];
    FUZZ_CHECK(t >= 1 && t <= treadles);
    FUZZ_CHECK(t <= highest + 1);
    highest = std::max(highest, t);
    FUZZ_CHECK(rows[a.first_row_of_treadle[t - 1] - 1] == rows[r - 1]);
  }
  for (int t = 1; t <= treadles; ++t)
    for (int u = 1; u < t; ++u)
      FUZZ_CHECK(rows[a.first_row_of_treadle[t - 1] - 1] !=
                 rows[a.first_row_of_treadle[u - 1] - 1]);

  // The loom weaves the pattern back: a crossing shows the warp exactly when
  // the row's treadle raises the column's harness; a crossing a short row
  // does not reach is never raised.
  for (int r = 1; r <= static_cast<int>(rows.size()); ++r)
    for (int c = 1; c <= width; ++c) {
      char tie = a.tie_up[a.harness_of_column[c - 1] - 1][a.treadle_of_row[r - 1] - 1];
      FUZZ_CHECK(tie == 'O' || tie == ' ');
      FUZZ_CHECK((tie == 'O') == (reaches(r, c) && rows[r - 1][c - 1] == warp_mark));
    }

  // The listing has a line per row, the dividing line, a line per harness.
  std::vector<std::string> lines = draft_lines(rows, a);
  FUZZ_CHECK(lines.size() == rows.size() + 1 + harnesses);
  FUZZ_CHECK(lines[rows.size()] == std::string(width, '-') + '+' + std::string(treadles, '-'));
  for (int h = 1; h <= harnesses; ++h)
    FUZZ_CHECK(static_cast<int>(lines[rows.size() + h].size()) == width + 1 + treadles);
  return 0;
}
