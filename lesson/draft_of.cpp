/*
 * Turns the typed numbers into masks, one bit per harness or treadle, and returns either a
 * finished draft or the text of the limit it breaks. Threads and ties raise one shared harness
 * count, so the limit check has to follow both loops.
 */
#include "lesson/draft_of.h"

#include <algorithm>
#include <cmath>

namespace volan::lesson {

namespace {

constexpr int lesson_harnesses = 4;

// Number 1 is the lowest bit, so 3 gives 0b100. Callers pass 1 or more, since 0 would shift by -1.
draft::Mask bit(int n) { return draft::Mask{1} << (n - 1); }

}  // namespace

int harness_named(float typed) {
  // The range test comes first, so no value beyond an int (nor NaN) is converted.
  if (!(typed >= 1) || std::trunc(typed) != typed) return 0;
  // Everything past the limit becomes one number just above it: 1e30 gives 65, which still fails
  // the limit check.
  return typed > draft::max_harnesses ? draft::max_harnesses + 1 : static_cast<int>(typed);
}

suite::RunDraft draft_of(std::span<const float> threading, std::span<const TreadleTie> tie_up,
                         std::span<const float> treadling) {
  int harnesses = lesson_harnesses;
  auto harness = [&](float typed) {
    int h = harness_named(typed);
    harnesses = std::max(harnesses, h);
    return h;
  };
  draft::Draft d;
  d.title = "DRAWDOWN LESSON";
  d.program = "DDLESSON";
  d.treadles = lesson_treadles;
  d.rising_shed = true;
  for (float typed : threading) {
    int h = harness(typed);
    d.threading.push_back(h >= 1 && h <= draft::max_harnesses ? bit(h) : 0);
  }
  // Entry 0 is skipped, so `tie_up` needs at least seven entries.
  for (int t = 1; t <= lesson_treadles; ++t) {
    draft::Mask tied = 0;
    for (float typed : {tie_up[t].first, tie_up[t].second}) {
      int h = harness(typed);
      if (h >= 1 && h <= draft::max_harnesses) tied |= bit(h);
    }
    d.tieup.push_back(tied);
  }
  for (float typed : treadling) {
    bool named = typed >= 1 && typed <= lesson_treadles && std::trunc(typed) == typed;
    d.picks.push_back(named ? bit(static_cast<int>(typed)) : 0);
  }
  std::string beyond = suite::beyond_limits(harnesses, d.treadles, d.threads(), d.pick_count());
  if (!beyond.empty()) return {.beyond = beyond};
  d.harnesses = harnesses;
  return {.draft = d};
}

}  // namespace volan::lesson
