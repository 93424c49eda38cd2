#include "draft/blend.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "draft/wif.h"

namespace volan::draft {

namespace {

// A draft ready to be asked, crossing by crossing, round its repeat.
struct Source {
  const Draft& draft;
  std::vector<Mask> shed;  // the harnesses raised at each pick
  explicit Source(const Draft& d) : draft(d), shed(static_cast<std::size_t>(d.pick_count())) {
    for (int p = 0; p < d.pick_count(); ++p) shed[p] = raised(d, p);
  }
  Rgb warp(int thread) const {
    return draft.warp_colours.empty() ? default_warp_colour
                                      : draft.warp_colours[thread % draft.threads()];
  }
  Rgb weft(int pick) const {
    return draft.weft_colours.empty() ? default_weft_colour
                                      : draft.weft_colours[pick % draft.pick_count()];
  }
};

std::string empty_draft(const Draft& draft, const char* which) {
  if (draft.threads() == 0) return std::string("THE ") + which + " DRAFT HAS NO THREADS";
  if (draft.pick_count() == 0) return std::string("THE ") + which + " DRAFT HAS NO PICKS";
  return {};
}

}  // namespace

bool from_second(int j, int k, int steps) {
  long long a = static_cast<long long>(j) * k / steps;
  long long b = static_cast<long long>(j + 1) * k / steps;
  return b > a;
}

int blend_length(int first, int second) {
  long long lcm = std::lcm(static_cast<long long>(first), static_cast<long long>(second));
  int larger = std::max(first, second);
  return lcm > std::max(max_threads, max_picks) ? larger : static_cast<int>(lcm);
}

BlendResult blend(const Draft& first, const Draft& second, BlendDirection direction, int steps,
                  int width) {
  BlendResult result;
  if (steps < 1 || steps > max_blend_steps) {
    result.refusal = "A BLEND HAS 1 TO 20 STEPS";
    return result;
  }
  for (auto [draft, which] : {std::pair{&first, "FIRST"}, std::pair{&second, "SECOND"}}) {
    result.refusal = empty_draft(*draft, which);
    if (!result.refusal.empty()) return result;
  }
  bool across = direction == BlendDirection::across_warp;
  int limit = across ? max_threads : max_picks;
  if (width < 1) {
    result.refusal = across ? "A STEP HAS AT LEAST ONE THREAD" : "A STEP HAS AT LEAST ONE PICK";
    return result;
  }
  if (static_cast<long long>(steps + 1) * width > limit) {
    result.refusal =
        across ? "A BLEND HAS AT MOST 10000 THREADS" : "A BLEND HAS AT MOST 10000 PICKS";
    return result;
  }
  Source a(first), b(second);
  int sectioned = (steps + 1) * width;
  int threads = across ? sectioned : blend_length(first.threads(), second.threads());
  int picks = across ? blend_length(first.pick_count(), second.pick_count()) : sectioned;

  // Which draft each thread (across) or pick (down) of the sections is from.
  std::vector<const Source*> from(static_cast<std::size_t>(sectioned));
  for (int k = 0; k <= steps; ++k)
    for (int j = 0; j < width; ++j) from[k * width + j] = from_second(j, k, steps) ? &b : &a;

  // Each thread's harnesses as the draft it weaves as has them, round its
  // repeat; each pick's shed likewise.
  auto threading = [&](const Source& s) {
    std::vector<Mask> m(static_cast<std::size_t>(threads));
    for (int t = 0; t < threads; ++t) m[t] = s.draft.threading[t % s.draft.threads()];
    return m;
  };
  std::vector<Mask> threads_a = threading(a), threads_b = threading(b);
  Cloth cloth(threads, picks);
  for (int p = 0; p < picks; ++p) {
    Mask shed_a = a.shed[p % first.pick_count()], shed_b = b.shed[p % second.pick_count()];
    if (across) {
      for (int t = 0; t < threads; ++t)
        if (from[t] == &b ? threads_b[t] & shed_b : threads_a[t] & shed_a)
          cloth.set_warp_up(p, t, true);
    } else {
      const std::vector<Mask>& m = from[p] == &b ? threads_b : threads_a;
      Mask shed = from[p] == &b ? shed_b : shed_a;
      for (int t = 0; t < threads; ++t)
        if (m[t] & shed) cloth.set_warp_up(p, t, true);
    }
  }
  bool coloured = !first.warp_colours.empty() || !first.weft_colours.empty() ||
                  !second.warp_colours.empty() || !second.weft_colours.empty();
  if (coloured) {
    cloth.warp_colours.resize(threads);
    cloth.weft_colours.resize(picks);
    for (int t = 0; t < threads; ++t) cloth.warp_colours[t] = (across ? *from[t] : a).warp(t);
    for (int p = 0; p < picks; ++p) cloth.weft_colours[p] = (across ? a : *from[p]).weft(p);
  }
  result.cloth = std::move(cloth);
  return result;
}

// The shortest shift that maps the sequence onto itself, found with the
// prefix function (a border of length b gives the period n - b).
int smallest_period(const std::vector<Mask>& s) {
  const std::size_t n = s.size();
  if (n == 0) return 0;
  std::vector<std::size_t> border(n, 0);
  for (std::size_t i = 1; i < n; ++i) {
    std::size_t k = border[i - 1];
    while (k > 0 && s[i] != s[k]) k = border[k - 1];
    if (s[i] == s[k]) ++k;
    border[i] = k;
  }
  return static_cast<int>(n - border[n - 1]);
}

}  // namespace volan::draft
