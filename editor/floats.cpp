#include "editor/floats.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace volan::editor {

using draft::Mask;

namespace {

// A cyclic line of n crossings with a bit set where one thread stays on top,
// and the lengths of its runs of set bits (a float each).
struct Line {
  int n = 0;
  std::vector<std::uint64_t> bits;
  // How many runs of each length: the short ones counted in place, the
  // longer (rare in a cloth) in a map; the longest kept.
  std::array<int, 65> short_runs{};
  std::map<int, int> long_runs;
  int longest_run = 0;
  int members = 0;  // threads (or picks) of this class in the cloth

  bool get(int i) const { return bits[i >> 6] >> (i & 63) & 1; }
  void put(int i, bool v) {
    if (v)
      bits[i >> 6] |= std::uint64_t{1} << (i & 63);
    else
      bits[i >> 6] &= ~(std::uint64_t{1} << (i & 63));
  }
  int longest() const { return longest_run; }
  void add_run(int length) {
    if (length <= 0) return;
    if (length < static_cast<int>(short_runs.size()))
      ++short_runs[length];
    else
      ++long_runs[length];
    longest_run = std::max(longest_run, length);
  }
  void remove_run(int length) {
    if (length <= 0) return;
    int left;
    if (length < static_cast<int>(short_runs.size())) {
      left = --short_runs[length];
    } else {
      auto it = long_runs.find(length);
      left = --it->second;
      if (left == 0) long_runs.erase(it);
    }
    if (left > 0 || length != longest_run) return;
    if (!long_runs.empty()) {
      longest_run = long_runs.rbegin()->first;
      return;
    }
    int l = std::min(length, static_cast<int>(short_runs.size()) - 1);
    while (l > 0 && short_runs[l] == 0) --l;
    longest_run = l;
  }
  void clear_runs() {
    short_runs.fill(0);
    long_runs.clear();
    longest_run = 0;
  }

  // Set bits at j, j-1, ... round the line, at most `limit`.
  int ones_down(int j, int limit) const {
    int total = 0;
    while (total < limit) {
      int w = j >> 6, b = j & 63;
      std::uint64_t x = bits[w] << (63 - b);
      int c = std::min(std::countl_one(x), b + 1);
      total += c;
      if (c < b + 1) break;
      j = w == 0 ? n - 1 : w * 64 - 1;
    }
    return std::min(total, limit);
  }
  // Bits equal to v at j, j+1, ... round the line, at most `limit`.
  int same_up(int j, int limit, bool v = true) const {
    int total = 0;
    while (total < limit) {
      int w = j >> 6, b = j & 63;
      int valid = std::min(64, n - w * 64) - b;
      std::uint64_t word = v ? bits[w] : ~bits[w];
      int c = std::min(std::countr_one(word >> b), valid);
      total += c;
      if (c < valid) break;
      j = (w + 1) * 64 >= n ? 0 : (w + 1) * 64;
    }
    return std::min(total, limit);
  }
  int ones_up(int j, int limit) const { return same_up(j, limit); }

  // The bits from the crossings, then their runs, a word at a time.
  template <typename Set>
  void build(Set set) {
    bits.assign((n + 63) / 64, 0);
    for (int w = 0; w * 64 < n; ++w) {
      std::uint64_t word = 0;
      for (int i = w * 64, end = std::min(n, i + 64); i < end; ++i)
        word |= std::uint64_t{set(i)} << (i & 63);
      bits[w] = word;
    }
    clear_runs();
    if (n == 0) return;
    int zero = -1;
    for (int w = 0; w * 64 < n && zero < 0; ++w) {
      std::uint64_t unset = ~bits[w];
      if (int last = n - w * 64; last < 64) unset &= (std::uint64_t{1} << last) - 1;
      if (unset) zero = w * 64 + std::countr_zero(unset);
    }
    if (zero < 0) {
      add_run(n);
      return;
    }
    // From just after a crossing that is not set, so that no run goes round.
    int i = zero + 1 == n ? 0 : zero + 1, left = n;
    while (left > 0) {
      bool v = get(i);
      int length = same_up(i, left, v);
      if (v) add_run(length);
      i = (i + length) % n;
      left -= length;
    }
  }

  // Bit i to v, the runs beside it joined or split.
  void flip(int i, bool v) {
    if (get(i) == v) return;
    int left = n > 1 ? ones_down(i == 0 ? n - 1 : i - 1, n - 1) : 0;
    int right = n > 1 ? ones_up(i + 1 == n ? 0 : i + 1, n - 1) : 0;
    bool rest_all_set = left == n - 1;
    if (v) {
      if (rest_all_set) {
        remove_run(n - 1);
        add_run(n);
      } else {
        remove_run(left);
        remove_run(right);
        add_run(left + right + 1);
      }
    } else {
      if (rest_all_set) {
        remove_run(n);
        add_run(n - 1);
      } else {
        remove_run(left + right + 1);
        add_run(left);
        add_run(right);
      }
    }
    put(i, v);
  }
};

// How many classes present in the cloth have each longest float.
void count_longest(std::map<int, int>& longest, int length, int by) {
  auto& c = longest[length];
  c += by;
  if (c == 0) longest.erase(length);
}

}  // namespace

// Threads are grouped by their harnesses: a class's line runs along the
// picks, set where those harnesses are raised (its warp floats). Picks are
// grouped by their shed: a class's line runs along the threads, set where
// the shed leaves the thread down (its weft floats). A class no thread or
// pick belongs to any more is kept a while, so that toggling a cell back
// and forth builds nothing.
struct FloatCounter::State {
  std::vector<Mask> threads, sheds;
  std::unordered_map<Mask, Line> thread_classes, shed_classes;
  // The same classes in a row, for the walk each change makes over them.
  std::vector<std::pair<Mask, Line*>> thread_list, shed_list;
  std::map<int, int> warp_longest, weft_longest;
  int unused = 0;

  static bool warp_up(Mask harnesses, Mask shed) { return (harnesses & shed) != 0; }

  Line& thread_class(Mask m) {
    auto [it, fresh] = thread_classes.try_emplace(m);
    Line& line = it->second;
    if (fresh) {
      ++unused;
      thread_list.emplace_back(m, &line);
      line.n = static_cast<int>(sheds.size());
      line.build([&](int p) { return warp_up(m, sheds[p]); });
    }
    return line;
  }
  Line& shed_class(Mask s) {
    auto [it, fresh] = shed_classes.try_emplace(s);
    Line& line = it->second;
    if (fresh) {
      ++unused;
      shed_list.emplace_back(s, &line);
      line.n = static_cast<int>(threads.size());
      line.build([&](int t) { return !warp_up(threads[t], s); });
    }
    return line;
  }

  void join(Line& line, std::map<int, int>& longest, int by) {
    if (by > 0 && line.members++ == 0) {
      count_longest(longest, line.longest(), 1);
      --unused;
    }
    if (by < 0 && --line.members == 0) {
      count_longest(longest, line.longest(), -1);
      ++unused;
    }
  }
  // A bit of a line to v, the cloth's longest floats kept.
  static void flip(Line& line, int i, bool v, std::map<int, int>& longest) {
    if (line.get(i) == v) return;
    int before = line.longest();
    line.flip(i, v);
    int after = line.longest();
    if (line.members > 0 && after != before) {
      count_longest(longest, before, -1);
      count_longest(longest, after, 1);
    }
  }
  void forget_unused() {
    if (unused <= 32) return;
    auto unused_line = [](const auto& c) { return c.second->members == 0; };
    std::erase_if(thread_list, unused_line);
    std::erase_if(shed_list, unused_line);
    std::erase_if(thread_classes, [](const auto& c) { return c.second.members == 0; });
    std::erase_if(shed_classes, [](const auto& c) { return c.second.members == 0; });
    unused = 0;
  }
};

FloatCounter::FloatCounter() : state_(std::make_unique<State>()) {}
FloatCounter::~FloatCounter() = default;
FloatCounter::FloatCounter(FloatCounter&&) noexcept = default;
FloatCounter& FloatCounter::operator=(FloatCounter&&) noexcept = default;

FloatCounter::FloatCounter(const draft::Draft& draft) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.threads = draft.threading;
  s.sheds.resize(draft.pick_count());
  for (int p = 0; p < draft.pick_count(); ++p) s.sheds[p] = draft::raised(draft, p);
  for (Mask m : s.threads) {
    s.join(s.thread_class(m), s.warp_longest, 1);
  }
  for (Mask m : s.sheds) {
    s.join(s.shed_class(m), s.weft_longest, 1);
  }
}

void FloatCounter::set_thread(int t, Mask harnesses) {
  State& s = *state_;
  if (t < 0 || t >= static_cast<int>(s.threads.size())) return;
  Mask old = s.threads[t];
  if (old == harnesses) return;
  s.threads[t] = harnesses;
  s.join(s.thread_classes.at(old), s.warp_longest, -1);
  Line& now = s.thread_class(harnesses);
  s.join(now, s.warp_longest, 1);
  for (auto [shed, line] : s.shed_list) {
    bool down = !State::warp_up(harnesses, shed);
    if (down != !State::warp_up(old, shed)) State::flip(*line, t, down, s.weft_longest);
  }
  s.forget_unused();
}

void FloatCounter::set_shed(int p, Mask raised) {
  State& s = *state_;
  if (p < 0 || p >= static_cast<int>(s.sheds.size())) return;
  Mask old = s.sheds[p];
  if (old == raised) return;
  s.sheds[p] = raised;
  s.join(s.shed_classes.at(old), s.weft_longest, -1);
  Line& now = s.shed_class(raised);
  s.join(now, s.weft_longest, 1);
  for (auto [harnesses, line] : s.thread_list) {
    bool up = State::warp_up(harnesses, raised);
    if (up != State::warp_up(harnesses, old)) State::flip(*line, p, up, s.warp_longest);
  }
  s.forget_unused();
}

Floats FloatCounter::floats() const {
  const State& s = *state_;
  return {s.warp_longest.empty() ? 0 : s.warp_longest.rbegin()->first,
          s.weft_longest.empty() ? 0 : s.weft_longest.rbegin()->first};
}

// Along each thread the picks it is raised for, along each pick the threads
// it passes over, each line counted round the repeat: a run through the
// last crossing goes on from the first.
Floats longest_floats(const draft::Draft& draft) {
  auto longest_run = [](const std::vector<bool>& on) {
    int n = static_cast<int>(on.size());
    int best = 0, run = 0;
    for (int k = 0; k < 2 * n; ++k) {
      run = on[k % n] ? run + 1 : 0;
      best = std::max(best, run);
    }
    return std::min(best, n);
  };
  Floats f;
  int threads = draft.threads(), picks = draft.pick_count();
  std::vector<Mask> sheds(picks);
  for (int p = 0; p < picks; ++p) sheds[p] = draft::raised(draft, p);
  std::vector<bool> on;
  for (int t = 0; t < threads; ++t) {
    on.assign(picks, false);
    for (int p = 0; p < picks; ++p) on[p] = (draft.threading[t] & sheds[p]) != 0;
    f.warp = std::max(f.warp, longest_run(on));
  }
  for (int p = 0; p < picks; ++p) {
    on.assign(threads, false);
    for (int t = 0; t < threads; ++t) on[t] = (draft.threading[t] & sheds[p]) == 0;
    f.weft = std::max(f.weft, longest_run(on));
  }
  return f;
}

}  // namespace volan::editor
