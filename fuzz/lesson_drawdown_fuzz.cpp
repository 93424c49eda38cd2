// The lesson's drawdown on any tables: the input's first line holds the
// threading, the second the tie-up as pairs of harnesses (treadle 0 first),
// the third the treadling, as numbers split at blanks and commas and read as
// C reads them, so NaN, infinities, -0 and fractions come in too. The tables
// are at most as large as the lesson's.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "lesson/drawdown.h"

using namespace volan;
using namespace volan::lesson;

namespace {

std::vector<float> numbers_of(const std::string& line, std::size_t most) {
  std::vector<float> numbers;
  std::size_t at = 0;
  while (numbers.size() < most) {
    at = line.find_first_not_of(" ,\t", at);
    if (at == std::string::npos) break;
    std::size_t end = line.find_first_of(" ,\t", at);
    std::string token = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
    numbers.push_back(std::strtof(token.c_str(), nullptr));
    at = end;
  }
  return numbers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines = fuzz::lines_of(fuzz::as_text(data, size), 3);
  lines.resize(3);
  std::vector<float> threading = numbers_of(lines[0], threading_size);
  std::vector<float> harnesses = numbers_of(lines[1], 2 * tie_up_size);
  std::vector<float> treadling = numbers_of(lines[2], treadling_size);
  std::vector<TreadleTie> tie_up(harnesses.size() / 2);
  for (std::size_t t = 0; t < tie_up.size(); ++t)
    tie_up[t] = {harnesses[2 * t], harnesses[2 * t + 1]};

  std::vector<std::string> rows = drawdown(threading, tie_up, treadling);
  FUZZ_CHECK(rows.size() == treadling.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The entry a treadle number names is the one whose number equals it;
    // any other number names none, which has both harnesses 0.
    TreadleTie tie{};
    for (std::size_t k = 0; k < tie_up.size(); ++k)
      if (static_cast<float>(k) == treadling[i]) tie = tie_up[k];
    TreadleTie chosen = tie_of(tie_up, treadling[i]);
    FUZZ_CHECK(chosen.first == tie.first ||
               (chosen.first != chosen.first && tie.first != tie.first));
    FUZZ_CHECK(chosen.second == tie.second ||
               (chosen.second != chosen.second && tie.second != tie.second));

    FUZZ_CHECK(rows[i].size() == threading.size());
    for (std::size_t j = 0; j < threading.size(); ++j) {
      bool tied = threading[j] == tie.first || threading[j] == tie.second;
      FUZZ_CHECK(rows[i][j] == (tied ? '*' : ' '));
    }
  }
  return 0;
}
