// What the readers of weaving programs' own files (.dtx, .wpo) share: the
// words of their refusals, which are the WIF reader's, and the draft made
// from the weaving a file gave, with the same counts and warnings as WIF.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "draft/draft.h"

namespace volan::draft::detail {

// What a number counts, for its limit and for the words of a refusal.
struct Kind {
  const char* one;
  const char* many;
  int limit;
};
inline constexpr Kind harness{"HARNESS", "HARNESSES", max_harnesses};
inline constexpr Kind treadle{"TREADLE", "TREADLES", max_treadles};
inline constexpr Kind thread{"THREAD", "THREADS", max_threads};
inline constexpr Kind pick{"PICK", "PICKS", max_picks};

// "HARNESS 65 IS BEYOND THE LIMIT OF 64 HARNESSES"
inline std::string beyond_limit(const Kind& kind, const std::string& number) {
  return std::string(kind.one) + " " + number + " IS BEYOND THE LIMIT OF " +
         std::to_string(kind.limit) + " " + kind.many;
}
// "70 HARNESSES ARE BEYOND THE LIMIT OF 64"
inline std::string count_beyond_limit(const Kind& kind, const std::string& number) {
  return number + " " + kind.many + " ARE BEYOND THE LIMIT OF " + std::to_string(kind.limit);
}

// A number as a refusal quotes it: short, in capitals, printable.
std::string quoted(std::string_view text);

// A whole number: an optional sign and digits, nothing else. Values too
// large for any limit saturate, so the limit refuses them.
std::optional<long long> whole(std::string_view text);

// The weaving as a file gives it, every number already within its limit.
struct Weaving {
  int harnesses = 0, treadles = 0;  // as the file states them
  int threads = 0, picks = 0;       // as the file states them
  // The shed as the tie-up and as the liftplan state it (a file may say it
  // beside either); the one woven holds.
  bool tieup_rising = true, liftplan_rising = true;
  std::vector<Mask> threading;  // thread 1 first
  std::vector<Mask> tieup;      // treadle 1 first
  std::vector<Mask> treadling;  // pick 1 first: the treadles pressed
  std::vector<Mask> liftplan;   // pick 1 first: the harnesses lifted
  bool has_tieup = false, has_treadling = false, has_liftplan = false;
};

// The draft's weaving, as the WIF reader makes it: the larger of a stated
// count and a list holds; a treadling that presses nothing, or whose tie-up
// ties nothing, beside a liftplan that lifts leaves the liftplan to weave; harnesses and treadles
// used beyond the stated numbers are added. What the file lacks goes to `warnings`.
void weave_into(const Weaving& weaving, Draft& draft, std::vector<std::string>& warnings);

}  // namespace volan::draft::detail
