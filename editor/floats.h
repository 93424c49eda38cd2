// The longest floats of a cloth, counted round the repeat, kept up to date
// as single threads and picks change. A float is the run of crossings where
// the same thread stays on top: along a warp thread the picks it is raised
// for, along a pick the threads it passes over.
#pragma once

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "draft/draft.h"

namespace volan::editor {

struct Floats {
  int warp = 0, weft = 0;
  friend bool operator==(const Floats&, const Floats&) = default;
};

// The floats of the whole draft, counted afresh.
Floats longest_floats(const draft::Draft& draft);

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

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace volan::editor
