// The letter draft on any typed name (at most 255 characters, the longest
// typed line). After the two smoothing passes every two neighbouring threads
// lie on neighbouring harnesses, and after the join the end of the threading
// is a neighbour of its beginning too.
#include <map>
#include <string>

#include "fuzz/check.h"
#include "letterdraft/draft.h"

using namespace volan;
using namespace volan::letterdraft;

namespace {

bool neighbours(char a, char b) {
  int d = a - b;
  return d == 1 || d == -1 || d == 3 || d == -3;
}

bool only_harness_digits(const std::string& s) {
  return s.find_first_not_of("1234") == std::string::npos;
}

// Whether `part` can be read out of `whole` in order, skipping threads.
bool within(const std::string& part, const std::string& whole) {
  std::size_t at = 0;
  for (char c : whole)
    if (at < part.size() && part[at] == c) ++at;
  return at == part.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string name(fuzz::as_text(data, size).substr(0, 255));

  // One digit per character from the first capital on, each capital its own.
  std::string digits = letter_numbers(name);
  std::size_t first_capital = name.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  FUZZ_CHECK(digits.size() ==
             (first_capital == std::string::npos ? 0 : name.size() - first_capital));
  FUZZ_CHECK(only_harness_digits(digits));
  for (std::size_t i = 0; i < digits.size(); ++i) {
    char c = name[first_capital + i];
    if (c >= 'A' && c <= 'Z')
      FUZZ_CHECK(digits[i] == '1' + (c - 'A') % 4);
    else
      FUZZ_CHECK(digits[i] == digits[i - 1]);
  }

  // The passes only insert threads, never after the last one.
  std::string first_pass = smoothing_pass(digits);
  std::string threading = smoothing_pass(first_pass);
  FUZZ_CHECK(within(digits, first_pass) && within(first_pass, threading));
  FUZZ_CHECK(only_harness_digits(threading));
  FUZZ_CHECK(threading.size() <= (digits.empty() ? 0 : 2 * digits.size() - 1));
  if (!digits.empty()) FUZZ_CHECK(threading.back() == digits.back());
  for (std::size_t i = 0; i + 1 < threading.size(); ++i)
    FUZZ_CHECK(neighbours(threading[i], threading[i + 1]));

  std::string joined = join_repeat(threading);
  FUZZ_CHECK(joined.compare(0, threading.size(), threading) == 0);
  FUZZ_CHECK(joined.size() <= threading.size() + 1);
  FUZZ_CHECK(only_harness_digits(joined));
  if (!joined.empty()) {
    FUZZ_CHECK(neighbours(joined.back(), joined.front()));
    if (joined.size() > threading.size()) FUZZ_CHECK(neighbours(threading.back(), joined.back()));
  }

  std::string repeated = three_repeats(joined);
  FUZZ_CHECK(repeated == joined + joined + joined);
  for (std::size_t i = 0; i + 1 < repeated.size(); ++i)
    FUZZ_CHECK(neighbours(repeated[i], repeated[i + 1]));

  // One lift per pair of neighbouring threads: their two harnesses.
  std::string lifts = lift_sequence(repeated);
  std::size_t threads = repeated.size();
  FUZZ_CHECK(lifts.size() == (threads == 0 ? 0 : 2 * (threads - 1)));
  std::map<std::string, std::string> rows;  // each lift's drawdown row, checked once
  for (std::size_t pick = 0; pick + 1 < threads; ++pick) {
    std::string lift = lifts.substr(2 * pick, 2);
    FUZZ_CHECK(lift == "12" || lift == "23" || lift == "34" || lift == "41");
    FUZZ_CHECK(lift.find(repeated[pick]) != std::string::npos);
    FUZZ_CHECK(lift.find(repeated[pick + 1]) != std::string::npos);
    if (rows.count(lift) == 0) {
      std::string row = drawdown_row(repeated, lift);
      FUZZ_CHECK(row.size() == threads);
      for (std::size_t k = 0; k < threads; ++k)
        FUZZ_CHECK((row[k] == 'X') == (repeated[k] == lift[0] || repeated[k] == lift[1]));
      rows[lift] = row;
    }
    FUZZ_CHECK(rows[lift][pick] == 'X' && rows[lift][pick + 1] == 'X');
  }
  return 0;
}
