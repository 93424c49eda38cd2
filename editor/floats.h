// The longest floats of a cloth on both its faces, counted round the
// repeat, kept up to date as single threads and picks change. A float is
// the run of crossings where the same thread stays on top: on the face,
// along a warp thread the picks it is raised for and along a pick the
// threads it passes over; on the back, along a warp thread the picks it is
// left down for and along a pick the threads it passes under.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "draft/draft.h"

namespace volan::editor {

struct Floats {
  int warp = 0, weft = 0;            // on the face
  int back_warp = 0, back_weft = 0;  // on the back
  int longest() const;
  friend bool operator==(const Floats&, const Floats&) = default;
};

// The floats of the whole draft, counted afresh.
Floats longest_floats(const draft::Draft& draft);

// A float longer than the limit: where it begins (thread and pick from 0;
// one that runs round the repeat begins after the crossing that ends it),
// along which thread, on which face, and how long.
struct LongFloat {
  int thread = 0, pick = 0;
  bool warp = false;  // along a warp thread (else along a pick)
  bool back = false;  // on the back of the cloth
  int length = 0;
  friend bool operator==(const LongFloat&, const LongFloat&) = default;
};

// What changes of the cloth did to a FloatCounter's lines since they were
// last taken, for whoever keeps the marks of a part of the cloth
// (LongFloatMarks): the threads whose harnesses changed, the picks whose
// shed changed, and each crossing of a line turned over.
struct FloatChanges {
  struct Turned {
    draft::Mask key;  // the class's harnesses (warp) or shed (weft)
    int at;           // the pick (warp) or thread (weft) turned over, from 0
  };
  std::vector<int> threads, picks;
  std::vector<Turned> warp, weft;
  bool lost = false;  // too many to keep: none of them is known
  bool empty() const {
    return !lost && threads.empty() && picks.empty() && warp.empty() && weft.empty();
  }
};

class LongFloatMarks;
namespace floats_detail {
struct Line;
}

// The same kept incrementally. Threads are grouped by their harnesses and
// picks by their shed (the harnesses raised), so a change of one thread
// costs the distinct sheds it changes, whatever the size of the cloth.
class FloatCounter {
 public:
  FloatCounter();
  ~FloatCounter();
  explicit FloatCounter(const draft::Draft& draft);
  FloatCounter(FloatCounter&&) noexcept;
  FloatCounter& operator=(FloatCounter&&) noexcept;

  // Thread `t`'s harnesses and pick `p`'s shed (raised harnesses), from 0.
  void set_thread(int t, draft::Mask harnesses);
  void set_shed(int p, draft::Mask raised);
  Floats floats() const;

  // Which crossings of a window of the cloth (picks from `first_pick`,
  // threads from `first_thread`, clipped to the cloth) lie in a float longer
  // than `limit` on either face: picks * threads bytes, row by row, 1 for
  // such a crossing. Costs the window, and only the lines that hold a long
  // float are looked at crossing by crossing.
  std::vector<std::uint8_t> long_crossings(int first_pick, int picks, int first_thread, int threads,
                                           int limit) const;
  // The first float longer than `limit` that begins after (pick, thread)
  // in reading order (pick by pick, thread by thread along each), round to
  // the first of the cloth; none when there is none.
  std::optional<LongFloat> next_long_float(int pick, int thread, int limit) const;

  // What the changes since the last call did (kept up to a bound, past
  // which they are `lost`), and forgotten.
  FloatChanges take_changes();

 private:
  friend class LongFloatMarks;
  struct State;
  std::unique_ptr<State> state_;
};

// Which crossings of a window of the cloth lie in a float longer than a
// limit (as FloatCounter::long_crossings), kept as the cloth changes: a
// change costs the floats through the crossings it turned over, not the
// window.
class LongFloatMarks {
 public:
  // Found afresh for the window (picks from `first_pick`, threads from
  // `first_thread`, clipped to the cloth).
  void find(const FloatCounter& counter, int first_pick, int picks, int first_thread, int threads,
            int limit);
  // Brought up to date with the counter after `changes` (taken from it
  // since the marks were found or followed): every crossing whose mark
  // changed is added to `changed` as (pick, thread), from 0. False when the
  // changes were lost: find them afresh.
  bool follow(const FloatCounter& counter, const FloatChanges& changes,
              std::vector<std::pair<int, int>>& changed);
  // Whether the crossing (from 0, in the window) is marked.
  bool marked(int pick, int thread) const {
    return flags_[static_cast<std::size_t>(pick - first_pick_) * threads_ +
                  (thread - first_thread_)] &
           (along_warp | along_weft);
  }
  int first_pick() const { return first_pick_; }
  int picks() const { return picks_; }
  int first_thread() const { return first_thread_; }
  int threads() const { return threads_; }

 private:
  static constexpr std::uint8_t along_warp = 1, along_weft = 2, was_marked = 4;
  // Column i's marks along the warp (row k's along the weft), from `from`
  // to before `to`, found again in its class's line.
  void mark_column(const floats_detail::Line& line, int i, int from, int to,
                   std::vector<std::pair<int, int>>* changed);
  void mark_row(const floats_detail::Line& line, int k, int from, int to,
                std::vector<std::pair<int, int>>* changed);
  int first_pick_ = 0, picks_ = 0, first_thread_ = 0, threads_ = 0, limit_ = 0;
  std::vector<std::uint8_t> flags_;  // picks_ * threads_, row by row
  // follow's, kept for their room.
  std::vector<FloatChanges::Turned> sorted_;
  std::vector<std::pair<int, int>> near_;
};

}  // namespace volan::editor
