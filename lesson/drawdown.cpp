#include "lesson/drawdown.h"

#include <cmath>

namespace volan::lesson {

TreadleTie tie_of(std::span<const TreadleTie> tie_up, float treadle) {
  // The range test comes first, so no value outside the table (nor NaN) is
  // ever converted to an index.
  if (!(treadle >= 0 && treadle < static_cast<float>(tie_up.size()))) return {};
  if (std::trunc(treadle) != treadle) return {};
  return tie_up[static_cast<size_t>(treadle)];
}

std::vector<std::string> drawdown(std::span<const float> threading,
                                  std::span<const TreadleTie> tie_up,
                                  std::span<const float> treadling) {
  std::vector<std::string> rows;
  rows.reserve(treadling.size());
  for (float treadle : treadling) {
    TreadleTie tie = tie_of(tie_up, treadle);
    std::string row;
    row.reserve(threading.size());
    for (float harness : threading)
      row.push_back(harness == tie.first || harness == tie.second ? '*' : ' ');
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace volan::lesson
