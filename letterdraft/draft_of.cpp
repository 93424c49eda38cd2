/*
 * Encodes a finished digit threading and its lift sequence as masks, with harness 1 and treadle 1
 * the lowest bits. The limits are checked before anything is built.
 */
#include "letterdraft/draft_of.h"

#include <string>

#include "console/screen/cp437.h"

namespace volan::letterdraft {

namespace {

// The four treadles: treadle t lifts harnesses t and t + 1, counted round.
constexpr const char* treadle_lifts[] = {"12", "23", "34", "41"};

// The digit must be "1" or higher, or the shift count goes negative.
draft::Mask harness(char digit) { return draft::Mask{1} << (digit - '1'); }

}  // namespace

suite::RunDraft draft_of(std::string_view name, std::string_view threading,
                         std::string_view lifts) {
  if (threading.empty()) return {};
  // Two lift digits make one pick.
  std::string beyond = suite::beyond_limits(4, 4, static_cast<int>(threading.size()),
                                            static_cast<int>(lifts.size() / 2));
  if (!beyond.empty()) return {.beyond = beyond};

  draft::Draft d;
  d.title = cp437_text_utf8(name);  // typed in code page 437; a file's text is UTF-8
  d.program = "LETTERDR";
  d.harnesses = 4;
  d.treadles = 4;
  d.rising_shed = true;
  for (char digit : threading) d.threading.push_back(harness(digit));
  // The pair "41" gives 0b1001.
  for (const char* pair : treadle_lifts) d.tieup.push_back(harness(pair[0]) | harness(pair[1]));
  for (size_t at = 0; at + 1 < lifts.size(); at += 2) {
    std::string_view pair = lifts.substr(at, 2);
    // Digit order matters: "41" matches the fourth treadle and adds 0b1000, while "14" would add
    // no pick.
    for (int t = 0; t < 4; ++t)
      if (pair == treadle_lifts[t]) d.picks.push_back(draft::Mask{1} << t);
  }
  return {.draft = d};
}

}  // namespace volan::letterdraft
