#include "editor/floats.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace volan::editor {

using draft::Mask;

int Floats::longest() const { return std::max({warp, weft, back_warp, back_weft}); }

// The counter's parts, named so that LongFloatMarks can be handed a line.
namespace floats_detail {

// How many runs of each length one value of a line makes: the short ones
// counted in place, the longer (rare in a cloth) in a map; the longest kept.
struct Runs {
  std::array<int, 65> short_runs{};
  std::map<int, int> long_runs;
  int longest = 0;

  void add(int length) {
    if (length <= 0) return;
    if (length < static_cast<int>(short_runs.size()))
      ++short_runs[length];
    else
      ++long_runs[length];
    longest = std::max(longest, length);
  }
  void remove(int length) {
    if (length <= 0) return;
    int left;
    if (length < static_cast<int>(short_runs.size())) {
      left = --short_runs[length];
    } else {
      auto it = long_runs.find(length);
      left = --it->second;
      if (left == 0) long_runs.erase(it);
    }
    if (left > 0 || length != longest) return;
    if (!long_runs.empty()) {
      longest = long_runs.rbegin()->first;
      return;
    }
    int l = std::min(length, static_cast<int>(short_runs.size()) - 1);
    while (l > 0 && short_runs[l] == 0) --l;
    longest = l;
  }
  void clear() {
    short_runs.fill(0);
    long_runs.clear();
    longest = 0;
  }
};

// A run of one value along a line.
struct Run {
  int start = 0, length = 0;
  bool value = false;
};

// For many lines at once: bit i of the line of a key is whether masks[i]
// and the key share a harness, made a word at a time from a table of the
// values of each of the key's bytes, each value made once, from the one
// with its lowest harness left out (a draft taken anew builds thousands of
// lines of thousands of crossings).
class SharedHarnesses {
 public:
  explicit SharedHarnesses(const std::vector<Mask>& masks)
      : n_(static_cast<int>(masks.size())),
        words_((n_ + 63) / 64),
        single_(static_cast<std::size_t>(64) * words_, 0),
        // Made only as the keys ask for them: not cleared.
        table_(new std::uint64_t[static_cast<std::size_t>(8 * 256) * words_]),
        made_(8 * 256, false) {
    for (int i = 0; i < n_; ++i)
      for (Mask m = masks[i]; m != 0; m &= m - 1)
        single_[static_cast<std::size_t>(std::countr_zero(m)) * words_ + i / 64] |= std::uint64_t{1}
                                                                                    << (i % 64);
  }
  void of(Mask key, std::vector<std::uint64_t>& bits) {
    bits.assign(words_, 0);
    if (words_ == 0) return;  // no lines: no table to read from
    for (int b = 0; b < 8; ++b)
      if (int v = static_cast<int>(key >> (8 * b) & 255)) {
        const std::uint64_t* from = entry(b, v);
        for (int w = 0; w < words_; ++w) bits[w] |= from[w];
      }
  }

 private:
  const std::uint64_t* entry(int byte, int value) {
    int lowest = std::countr_zero(static_cast<unsigned>(value));
    const std::uint64_t* low = &single_[static_cast<std::size_t>(8 * byte + lowest) * words_];
    int rest = value & (value - 1);
    if (rest == 0) return low;
    std::size_t at = static_cast<std::size_t>(byte) * 256 + value;
    std::uint64_t* to = &table_[at * words_];
    if (!made_[at]) {
      const std::uint64_t* others = entry(byte, rest);
      for (int w = 0; w < words_; ++w) to[w] = others[w] | low[w];
      made_[at] = true;
    }
    return to;
  }
  int n_, words_;
  std::vector<std::uint64_t> single_;
  std::unique_ptr<std::uint64_t[]> table_;
  std::vector<bool> made_;
};

// A cyclic line of n crossings with a bit set where one thread stays on
// top, and the runs of set bits (floats on one face) and of unset bits
// (floats on the other). A line built with many others at once knows only
// its longest runs until a change needs the others (`counted`).
struct Line {
  int n = 0;
  std::vector<std::uint64_t> bits;
  std::array<Runs, 2> runs;  // [1] set bits, [0] unset
  int members = 0;           // threads (or picks) of this class in the cloth
  bool counted = true;       // runs hold every run, not only the longest

  bool get(int i) const { return bits[i >> 6] >> (i & 63) & 1; }
  void put(int i, bool v) {
    if (v)
      bits[i >> 6] |= std::uint64_t{1} << (i & 63);
    else
      bits[i >> 6] &= ~(std::uint64_t{1} << (i & 63));
  }
  int before(int i) const { return i == 0 ? n - 1 : i - 1; }
  int after(int i) const { return i + 1 == n ? 0 : i + 1; }
  bool long_run(int limit) const { return std::max(runs[0].longest, runs[1].longest) > limit; }

  // Bits equal to v at j, j-1, ... round the line, at most `limit`.
  int same_down(int j, int limit, bool v) const {
    int total = 0;
    while (total < limit) {
      int w = j >> 6, b = j & 63;
      std::uint64_t x = (v ? bits[w] : ~bits[w]) << (63 - b);
      int c = std::min(std::countl_one(x), b + 1);
      total += c;
      if (c < b + 1) break;
      j = w == 0 ? n - 1 : w * 64 - 1;
    }
    return std::min(total, limit);
  }
  // Bits equal to v at j, j+1, ... round the line, at most `limit`.
  int same_up(int j, int limit, bool v) const {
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

  // A crossing where the value changes from the one before it; none when
  // the line is all one value.
  std::optional<int> boundary() const {
    if (n == 0) return std::nullopt;
    int first_other = same_up(0, n, get(0));
    if (first_other == n) return std::nullopt;
    return first_other;
  }

  // Every run in turn, from a boundary, so that no run is split at the end.
  template <typename Each>
  void each_run(Each each, int limit = 0) const {
    std::optional<int> from = boundary();
    if (!from) {
      if (n > 0) each(Run{0, n, get(0)});
      return;
    }
    for (int i = *from, left = n; left > 0;) {
      bool v = get(i);
      int length = same_up(i, left, v);
      if (length > limit) each(Run{i, length, v});
      i = (i + length) % n;
      left -= length;
    }
  }

  // The bits from the crossings, a word at a time, then their runs.
  template <typename Set>
  void build(Set set) {
    bits.assign((n + 63) / 64, 0);
    for (int w = 0; w * 64 < n; ++w) {
      std::uint64_t word = 0;
      for (int i = w * 64, end = std::min(n, i + 64); i < end; ++i)
        word |= std::uint64_t{set(i)} << (i & 63);
      bits[w] = word;
    }
    count();
  }
  void count() {
    runs[0].clear();
    runs[1].clear();
    each_run([&](const Run& r) { runs[r.value].add(r.length); });
    counted = true;
  }
  // Bits made elsewhere (past n clear, or set where `inverted`): only the
  // longest runs are found, from the bits, a word at a time.
  void take(std::vector<std::uint64_t>&& made, bool inverted, std::vector<std::uint64_t>& scratch) {
    bits = std::move(made);
    if (inverted)
      for (std::uint64_t& w : bits) w = ~w;
    if (n % 64) bits.back() &= (std::uint64_t{1} << (n % 64)) - 1;
    for (int v : {0, 1}) {
      runs[v].clear();
      runs[v].longest = longest_of(v, scratch);
    }
    counted = false;
  }

  // The longest run of v round the line: one through the line's end joined
  // with the one from its start, the others by erosion (with E_k the bits
  // where a run of at least k begins, E_a+b is E_a and E_b a places on),
  // k doubled while some run is that long, then closed in on.
  int longest_of(bool v, std::vector<std::uint64_t>& scratch) const {
    if (n == 0) return 0;
    int words = static_cast<int>(bits.size());
    // Levels of E: 1, 2, 4, ... and two more, the one tried and the one kept.
    scratch.resize(static_cast<std::size_t>(17) * words);
    auto level = [&](int k) { return scratch.data() + static_cast<std::size_t>(k) * words; };
    std::uint64_t* x = level(0);
    bool all = true, none = true;
    for (int w = 0; w < words; ++w) {
      std::uint64_t valid = w == words - 1 && n % 64 ? (std::uint64_t{1} << (n % 64)) - 1 : ~0ull;
      x[w] = (v ? bits[w] : ~bits[w]) & valid;
      all = all && x[w] == valid;
      none = none && x[w] == 0;
    }
    if (all) return n;
    if (none) return 0;
    int longest = 0;
    if (get(0) == v && get(n - 1) == v) {
      int head = same_up(0, n, v), tail = same_down(n - 1, n, v);
      longest = head + tail;
      for (int i = 0; i < head; ++i) x[i >> 6] &= ~(std::uint64_t{1} << (i & 63));
      for (int i = n - tail; i < n; ++i) x[i >> 6] &= ~(std::uint64_t{1} << (i & 63));
    }
    // out = a and b `by` places on; whether any bit is left.
    auto eroded = [&](const std::uint64_t* a, const std::uint64_t* b, int by, std::uint64_t* out) {
      int q = by / 64, r = by % 64;
      std::uint64_t any = 0;
      for (int w = 0; w < words; ++w) {
        std::uint64_t lo = w + q < words ? b[w + q] : 0;
        std::uint64_t hi = r && w + q + 1 < words ? b[w + q + 1] << (64 - r) : 0;
        out[w] = a[w] & (lo >> r | hi);
        any |= out[w];
      }
      return any != 0;
    };
    if (std::all_of(x, x + words, [](std::uint64_t w) { return w == 0; })) return longest;
    int top = 0, length = 1;  // level(top) is E_length, length = 2^top
    while (top < 14 && eroded(level(top), level(top), length, level(top + 1))) {
      ++top;
      length *= 2;
    }
    std::uint64_t *kept = level(15), *tried = level(16);
    std::copy_n(level(top), words, kept);
    for (int j = top - 1; j >= 0; --j)
      if (eroded(kept, level(j), length, tried)) {
        std::swap(kept, tried);
        length += 1 << j;
      }
    return std::max(longest, length);
  }

  // Bit i to v: the runs of v beside it join, the run of the other value
  // it was in splits.
  void flip(int i, bool v) {
    if (get(i) == v) return;
    auto beside = [&](bool value) {
      return std::pair{n > 1 ? same_down(before(i), n - 1, value) : 0,
                       n > 1 ? same_up(after(i), n - 1, value) : 0};
    };
    if (!counted) {
      // Knowing only the longest runs: a longer one may be joined, and
      // unless the run split is as long as the longest, that is all.
      auto [down, up] = beside(!v);
      int split = down == n - 1 ? n : down + up + 1;
      if (split < runs[!v].longest) {
        auto [left, right] = beside(v);
        runs[v].longest = std::max(runs[v].longest, left == n - 1 ? n : left + right + 1);
        put(i, v);
        return;
      }
      count();
    }
    Runs& joined = runs[v];
    auto [left, right] = beside(v);
    if (left == n - 1) {  // every other crossing is v already
      joined.remove(n - 1);
      joined.add(n);
    } else {
      joined.remove(left);
      joined.remove(right);
      joined.add(left + right + 1);
    }
    Runs& split = runs[!v];
    auto [down, up] = beside(!v);
    if (down == n - 1) {
      split.remove(n);
      split.add(n - 1);
    } else {
      split.remove(down + up + 1);
      split.add(down);
      split.add(up);
    }
    put(i, v);
  }

  // Marks crossings first..first+count-1 of the line that lie in a run
  // longer than `limit`: mark(i) for each.
  template <typename Mark>
  void mark_long(int first, int count, int limit, Mark mark) const {
    int end = first + count;
    for (int i = first; i < end;) {
      bool v = get(i);
      int ahead = same_up(i, std::min(n, std::max(end - i, limit + 1)), v);
      int behind = i == first ? same_down(before(i), std::min(n, limit + 1), v) : 0;
      int length = std::min(n, ahead + behind);
      int here = std::min(ahead, end - i);
      if (length > limit)
        for (int k = i; k < i + here; ++k) mark(k);
      i += here;
    }
  }
};

// How many classes present in the cloth have each longest float.
void count_longest(std::map<int, int>& longest, int length, int by) {
  auto& c = longest[length];
  c += by;
  if (c == 0) longest.erase(length);
}

// The longest floats of one kind: the classes present counted by their longest.
struct Longest {
  std::map<int, int> lengths;
  int get() const { return lengths.empty() ? 0 : lengths.rbegin()->first; }
};

}  // namespace floats_detail

using namespace floats_detail;

// Threads are grouped by their harnesses: a class's line runs along the
// picks, set where those harnesses are raised (its warp floats on the face;
// unset, on the back). Picks are grouped by their shed: a class's line runs
// along the threads, set where the shed leaves the thread down (its weft
// floats on the face; unset, on the back). A class no thread or pick
// belongs to any more is kept a while, so that toggling a cell back and
// forth builds nothing.
struct FloatCounter::State {
  std::vector<Mask> threads, sheds;
  std::unordered_map<Mask, Line> thread_classes, shed_classes;
  // The same classes in a row, for the walk each change makes over them.
  std::vector<std::pair<Mask, Line*>> thread_list, shed_list;
  // [1] the face, [0] the back.
  std::array<Longest, 2> warp, weft;
  int unused = 0;

  static bool warp_up(Mask harnesses, Mask shed) { return (harnesses & shed) != 0; }

  // A class's line, made when it is new: crossing by crossing, or with a
  // draft taken anew, from the sheds' or the threads' harnesses in bulk.
  Line& thread_class(Mask m, SharedHarnesses* by_shed = nullptr) {
    auto [it, fresh] = thread_classes.try_emplace(m);
    Line& line = it->second;
    if (fresh) {
      ++unused;
      thread_list.emplace_back(m, &line);
      line.n = static_cast<int>(sheds.size());
      if (by_shed) {
        by_shed->of(m, made);
        line.take(std::move(made), false, scratch);
      } else {
        line.build([&](int p) { return warp_up(m, sheds[p]); });
      }
    }
    return line;
  }
  Line& shed_class(Mask s, SharedHarnesses* by_thread = nullptr) {
    auto [it, fresh] = shed_classes.try_emplace(s);
    Line& line = it->second;
    if (fresh) {
      ++unused;
      shed_list.emplace_back(s, &line);
      line.n = static_cast<int>(threads.size());
      if (by_thread) {
        by_thread->of(s, made);
        line.take(std::move(made), true, scratch);
      } else {
        line.build([&](int t) { return !warp_up(threads[t], s); });
      }
    }
    return line;
  }
  std::vector<std::uint64_t> made, scratch;

  void join(Line& line, std::array<Longest, 2>& longest, int by) {
    if (by > 0 && line.members++ == 0) {
      for (int v : {0, 1}) count_longest(longest[v].lengths, line.runs[v].longest, 1);
      --unused;
    }
    if (by < 0 && --line.members == 0) {
      for (int v : {0, 1}) count_longest(longest[v].lengths, line.runs[v].longest, -1);
      ++unused;
    }
  }
  // A bit of a line to v, the cloth's longest floats kept.
  static void flip(Line& line, int i, bool v, std::array<Longest, 2>& longest) {
    if (line.get(i) == v) return;
    std::array<int, 2> before{line.runs[0].longest, line.runs[1].longest};
    line.flip(i, v);
    if (line.members == 0) return;
    for (int k : {0, 1})
      if (line.runs[k].longest != before[k]) {
        count_longest(longest[k].lengths, before[k], -1);
        count_longest(longest[k].lengths, line.runs[k].longest, 1);
      }
  }
  // Kept for take_changes, up to a bound.
  FloatChanges changes;
  std::size_t changes_kept = 0;
  static constexpr std::size_t most_changes = 1 << 16;
  template <typename T>
  void keep(std::vector<T>& list, T change) {
    if (changes.lost) return;
    if (++changes_kept > most_changes) {
      changes = {};
      changes.lost = true;
      return;
    }
    list.push_back(change);
  }

  struct ShedMove {
    bool valid = false;
    Mask from_shed = 0, to_shed = 0;
    Line *from = nullptr, *to = nullptr;
    std::vector<std::pair<Mask, Line*>> turned;
    std::size_t classes = 0;  // thread_list's size then
  } last_move;

  void forget_unused() {
    if (unused <= 32) return;
    last_move.valid = false;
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
  SharedHarnesses by_shed(s.sheds), by_thread(s.threads);
  for (Mask m : s.threads) s.join(s.thread_class(m, &by_shed), s.warp, 1);
  for (Mask m : s.sheds) s.join(s.shed_class(m, &by_thread), s.weft, 1);
}

void FloatCounter::set_thread(int t, Mask harnesses) {
  State& s = *state_;
  if (t < 0 || t >= static_cast<int>(s.threads.size())) return;
  Mask old = s.threads[t];
  if (old == harnesses) return;
  s.threads[t] = harnesses;
  s.join(s.thread_classes.at(old), s.warp, -1);
  Line& now = s.thread_class(harnesses);
  s.join(now, s.warp, 1);
  s.keep(s.changes.threads, t);
  for (auto [shed, line] : s.shed_list) {
    bool down = !State::warp_up(harnesses, shed);
    if (down == !State::warp_up(old, shed)) continue;
    State::flip(*line, t, down, s.weft);
    if (line->members > 0) s.keep(s.changes.weft, {shed, t});
  }
  s.forget_unused();
}

void FloatCounter::set_shed(int p, Mask raised) {
  State& s = *state_;
  if (p < 0 || p >= static_cast<int>(s.sheds.size())) return;
  Mask old = s.sheds[p];
  if (old == raised) return;
  s.sheds[p] = raised;
  // The classes of the two sheds, and the thread classes whose line turns,
  // kept for the next pick moved the same way (a tie changed moves every
  // pick pressing its treadle alike).
  State::ShedMove& move = s.last_move;
  if (!move.valid || move.from_shed != old || move.to_shed != raised ||
      move.classes != s.thread_list.size()) {
    move.from_shed = old;
    move.to_shed = raised;
    move.from = &s.shed_classes.at(old);
    move.to = &s.shed_class(raised);
    move.turned.clear();
    for (auto [harnesses, line] : s.thread_list)
      if (State::warp_up(harnesses, raised) != State::warp_up(harnesses, old))
        move.turned.emplace_back(harnesses, line);
    move.classes = s.thread_list.size();
    move.valid = true;
  }
  s.join(*move.from, s.weft, -1);
  s.join(*move.to, s.weft, 1);
  s.keep(s.changes.picks, p);
  for (auto [harnesses, line] : move.turned) {
    State::flip(*line, p, State::warp_up(harnesses, raised), s.warp);
    if (line->members > 0) s.keep(s.changes.warp, {harnesses, p});
  }
  s.forget_unused();
}

Floats FloatCounter::floats() const {
  const State& s = *state_;
  return {s.warp[1].get(), s.weft[1].get(), s.warp[0].get(), s.weft[0].get()};
}

std::vector<std::uint8_t> FloatCounter::long_crossings(int first_pick, int picks, int first_thread,
                                                       int threads, int limit) const {
  LongFloatMarks marks;
  marks.find(*this, first_pick, picks, first_thread, threads, limit);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(marks.picks()) * marks.threads());
  for (int k = 0; k < marks.picks(); ++k)
    for (int i = 0; i < marks.threads(); ++i)
      out[static_cast<std::size_t>(k) * marks.threads() + i] =
          marks.marked(marks.first_pick() + k, marks.first_thread() + i);
  return out;
}

FloatChanges FloatCounter::take_changes() {
  State& s = *state_;
  FloatChanges out = std::move(s.changes);
  s.changes = {};
  s.changes_kept = 0;
  return out;
}

void LongFloatMarks::find(const FloatCounter& counter, int first_pick, int picks, int first_thread,
                          int threads, int limit) {
  const FloatCounter::State& s = *counter.state_;
  int all_picks = static_cast<int>(s.sheds.size()),
      all_threads = static_cast<int>(s.threads.size());
  first_pick_ = std::clamp(first_pick, 0, all_picks);
  first_thread_ = std::clamp(first_thread, 0, all_threads);
  picks_ = std::clamp(picks, 0, all_picks - first_pick_);
  threads_ = std::clamp(threads, 0, all_threads - first_thread_);
  limit_ = limit;
  flags_.assign(static_cast<std::size_t>(picks_) * threads_, 0);
  if (picks_ == 0 || threads_ == 0) return;
  for (int i = 0; i < threads_; ++i)
    mark_column(s.thread_classes.at(s.threads[first_thread_ + i]), i, 0, picks_, nullptr);
  for (int k = 0; k < picks_; ++k)
    mark_row(s.shed_classes.at(s.sheds[first_pick_ + k]), k, 0, threads_, nullptr);
}

namespace {

// The crossings of a window of a line (from `first`, `count` of them)
// whose float may have changed when crossing `at` turned over, from the
// window's first: the floats through at - 1, at and at + 1 now (every
// crossing whose float changed lies in one of them), as one stretch
// holding them all; empty when none reaches the window.
std::pair<int, int> turned_near(const Line& line, int at, int first, int count) {
  int n = line.n, start = 0, length = n;
  if (n > 3) {
    bool v = line.get(at);
    int down = line.same_down(at, n, v), up = line.same_up(at, n, v);
    if (down < n) {
      // At the beginning (end) of its float, the float before (after) it too.
      if (down == 1) down += line.same_down(line.before(at), n - 1, !v);
      if (up == 1) up += line.same_up(line.after(at), n - 1, !v);
      length = std::min(n, down + up - 1);
      start = at - down + 1;
      if (start < 0) start += n;
    }
  }
  if (length >= n) return {0, count};
  // The stretch round the line, in up to two pieces, met with the window.
  int lo = count, hi = 0;
  auto meet = [&](int a, int b) {
    a = std::max(a, first);
    b = std::min(b, first + count);
    if (a < b) {
      lo = std::min(lo, a - first);
      hi = std::max(hi, b - first);
    }
  };
  meet(start, std::min(start + length, n));
  if (start + length > n) meet(0, start + length - n);
  return lo < hi ? std::pair{lo, hi} : std::pair{0, 0};
}

}  // namespace

// Along thread first_thread_ + i, picks from + first_pick_ to to +
// first_pick_: the marks along the warp found again.
void LongFloatMarks::mark_column(const Line& line, int i, int from, int to,
                                 std::vector<std::pair<int, int>>* changed) {
  std::uint8_t* column = flags_.data() + i;
  auto at = [&](int k) -> std::uint8_t& { return column[static_cast<std::size_t>(k) * threads_]; };
  for (int k = from; k < to; ++k) at(k) = at(k) ? (at(k) & along_weft) | was_marked : 0;
  if (line.long_run(limit_))
    line.mark_long(first_pick_ + from, to - from, limit_,
                   [&](int p) { at(p - first_pick_) |= along_warp; });
  for (int k = from; k < to; ++k) {
    std::uint8_t& f = at(k);
    bool was = f & was_marked, is = f & (along_warp | along_weft);
    f &= ~was_marked;
    if (changed && was != is) changed->push_back({first_pick_ + k, first_thread_ + i});
  }
}

void LongFloatMarks::mark_row(const Line& line, int k, int from, int to,
                              std::vector<std::pair<int, int>>* changed) {
  std::uint8_t* row = flags_.data() + static_cast<std::size_t>(k) * threads_;
  for (int i = from; i < to; ++i) row[i] = row[i] ? (row[i] & along_warp) | was_marked : 0;
  if (line.long_run(limit_))
    line.mark_long(first_thread_ + from, to - from, limit_,
                   [&](int t) { row[t - first_thread_] |= along_weft; });
  for (int i = from; i < to; ++i) {
    bool was = row[i] & was_marked, is = row[i] & (along_warp | along_weft);
    row[i] &= ~was_marked;
    if (changed && was != is) changed->push_back({first_pick_ + k, first_thread_ + i});
  }
}

// A thread (pick) of a new class has its column (row) found again; a
// crossing turned over in a class's line, the stretch near it of every
// column (row) of that class in the window.
bool LongFloatMarks::follow(const FloatCounter& counter, const FloatChanges& changes,
                            std::vector<std::pair<int, int>>& changed) {
  if (changes.lost) return false;
  const FloatCounter::State& s = *counter.state_;
  if (static_cast<int>(s.threads.size()) < first_thread_ + threads_ ||
      static_cast<int>(s.sheds.size()) < first_pick_ + picks_)
    return false;
  if (picks_ == 0 || threads_ == 0) return true;
  for (int t : changes.threads)
    if (t >= first_thread_ && t < first_thread_ + threads_)
      mark_column(s.thread_classes.at(s.threads[t]), t - first_thread_, 0, picks_, &changed);
  for (int p : changes.picks)
    if (p >= first_pick_ && p < first_pick_ + picks_)
      mark_row(s.shed_classes.at(s.sheds[p]), p - first_pick_, 0, threads_, &changed);
  // Each column (row) of the window with the crossings turned in its
  // class's line, found among them sorted by class.
  auto along = [&](const std::vector<FloatChanges::Turned>& turned, bool warp) {
    if (turned.empty()) return;
    sorted_.assign(turned.begin(), turned.end());
    std::sort(
        sorted_.begin(), sorted_.end(),
        [](const FloatChanges::Turned& a, const FloatChanges::Turned& b) { return a.key < b.key; });
    near_.assign(sorted_.size(), {-1, -1});
    int lines = warp ? threads_ : picks_;
    for (int i = 0; i < lines; ++i) {
      Mask key = warp ? s.threads[first_thread_ + i] : s.sheds[first_pick_ + i];
      auto first =
          std::lower_bound(sorted_.begin(), sorted_.end(), key,
                           [](const FloatChanges::Turned& t, Mask k) { return t.key < k; });
      if (first == sorted_.end() || first->key != key) continue;
      const Line& line = warp ? s.thread_classes.at(key) : s.shed_classes.at(key);
      for (auto it = first; it != sorted_.end() && it->key == key; ++it) {
        std::pair<int, int>& near = near_[static_cast<std::size_t>(it - sorted_.begin())];
        if (near.first < 0)
          near = warp ? turned_near(line, it->at, first_pick_, picks_)
                      : turned_near(line, it->at, first_thread_, threads_);
        if (near.first >= near.second) continue;
        if (warp)
          mark_column(line, i, near.first, near.second, &changed);
        else
          mark_row(line, i, near.first, near.second, &changed);
      }
    }
  };
  along(changes.warp, true);
  along(changes.weft, false);
  return true;
}

std::optional<LongFloat> FloatCounter::next_long_float(int pick, int thread, int limit) const {
  const State& s = *state_;
  long long all_threads = static_cast<long long>(s.threads.size());
  long long total = all_threads * static_cast<long long>(s.sheds.size());
  if (total == 0) return std::nullopt;
  long long here = static_cast<long long>(pick) * all_threads + thread;
  // How far on from here a float's beginning is, round the cloth; here
  // itself last.
  auto distance = [&](int p, int t) {
    long long d = static_cast<long long>(p) * all_threads + t - here;
    return d <= 0 ? d + total : d;
  };
  std::optional<LongFloat> best;
  long long best_distance = 0;
  auto offer = [&](const LongFloat& f) {
    long long d = distance(f.pick, f.thread);
    if (!best || d < best_distance) {
      best = f;
      best_distance = d;
    }
  };
  // Along the threads: the long runs of each class, in the order they begin.
  std::unordered_map<const Line*, std::vector<Run>> starts;
  for (int t = 0; t < static_cast<int>(all_threads); ++t) {
    const Line& line = s.thread_classes.at(s.threads[t]);
    if (!line.long_run(limit)) continue;
    auto [it, fresh] = starts.try_emplace(&line);
    std::vector<Run>& runs = it->second;
    if (fresh) {
      line.each_run([&](const Run& r) { runs.push_back(r); }, limit);
      std::sort(runs.begin(), runs.end(),
                [](const Run& a, const Run& b) { return a.start < b.start; });
    }
    // The first after here on this thread, else its first (round the cloth).
    auto later = std::find_if(runs.begin(), runs.end(), [&](const Run& r) {
      return r.start > pick || (r.start == pick && t > thread);
    });
    const Run& r = later != runs.end() ? *later : runs.front();
    offer({t, r.start, true, !r.value, r.length});
  }
  // Along the picks, from here on: the first pick with a long run gives the
  // first of them; none later can come sooner.
  int all_picks = static_cast<int>(s.sheds.size());
  for (int k = 0; k <= all_picks; ++k) {
    int p = (pick + k) % all_picks;
    const Line& line = s.shed_classes.at(s.sheds[p]);
    if (!line.long_run(limit)) continue;
    std::vector<Run> runs;
    line.each_run([&](const Run& r) { runs.push_back(r); }, limit);
    for (const Run& r : runs) offer({r.start, p, false, !r.value, r.length});
    if (best && best_distance <= static_cast<long long>(k + 1) * all_threads - thread) break;
  }
  return best;
}

// Along each thread the picks it is raised for (and left down for), along
// each pick the threads it passes over (and under), each line counted round
// the repeat: a run through the last crossing goes on from the first.
Floats longest_floats(const draft::Draft& draft) {
  auto longest_run = [](const std::vector<bool>& on, bool value) {
    int n = static_cast<int>(on.size());
    int best = 0, run = 0;
    for (int k = 0; k < 2 * n; ++k) {
      run = on[k % n] == value ? run + 1 : 0;
      best = std::max(best, run);
    }
    return std::min(best, n);
  };
  Floats f;
  int threads = draft.threads(), picks = draft.pick_count();
  std::vector<Mask> sheds(picks);
  for (int p = 0; p < picks; ++p) sheds[p] = draft::raised(draft, p);
  std::vector<bool> up;
  for (int t = 0; t < threads; ++t) {
    up.assign(picks, false);
    for (int p = 0; p < picks; ++p) up[p] = (draft.threading[t] & sheds[p]) != 0;
    f.warp = std::max(f.warp, longest_run(up, true));
    f.back_warp = std::max(f.back_warp, longest_run(up, false));
  }
  for (int p = 0; p < picks; ++p) {
    up.assign(threads, false);
    for (int t = 0; t < threads; ++t) up[t] = (draft.threading[t] & sheds[p]) != 0;
    f.weft = std::max(f.weft, longest_run(up, false));
    f.back_weft = std::max(f.back_weft, longest_run(up, true));
  }
  return f;
}

}  // namespace volan::editor
