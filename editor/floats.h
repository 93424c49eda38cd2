// The longest floats of a cloth on both its faces, counted round the
// repeat, kept up to date as single threads and picks change. A float is
// the run of crossings where the same thread stays on top: on the face,
// along a warp thread the picks it is raised for and along a pick the
// threads it passes over; on the back, along a warp thread the picks it is
// left down for and along a pick the threads it passes under.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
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

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace volan::editor
