// The draft editor's model: the draft, the cursor, the marked range and the
// undo history, changed only through operations that are values. No console
// and no I/O: the view (view.h) draws it and the key loop (editor.h) maps
// keys to operations.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "draft/draft.h"
#include "editor/floats.h"
#include "editor/kept.h"

namespace volan::editor {

// The grids of the screen, in the order Tab visits them. `treadling` is the
// liftplan's grid when the draft has a liftplan.
enum class Grid { threading, tieup, treadling, warp_colours, weft_colours };

// Where the cursor stands, every number from 0. Each grid uses two of them:
// threading (thread, harness), tie-up (treadle, harness), treadling (treadle,
// pick) or liftplan (harness, pick), warp colours (thread), weft colours
// (pick). The others keep their values while the cursor is elsewhere, so a
// thread chosen in the threading is the one the warp colours show.
struct Cursor {
  Grid grid = Grid::threading;
  int thread = 0, pick = 0, harness = 0, treadle = 0;
  friend bool operator==(const Cursor&, const Cursor&) = default;
};

// Threads or picks: the two runs of the cloth a range can be marked along.
enum class Axis { threads, picks };

// The axis a grid moves along: threads in the threading and the warp
// colours, picks in the treadling and the weft colours, none in the tie-up.
std::optional<Axis> axis_of(Grid grid);

// M: one end of a range, on one axis.
struct Mark {
  Axis axis = Axis::threads;
  int index = 0;  // from 0
  friend bool operator==(const Mark&, const Mark&) = default;
};

// Threads or picks first..last (from 0, both included).
struct Range {
  Axis axis = Axis::threads;
  int first = 0, last = 0;
  int size() const { return last - first + 1; }
  friend bool operator==(const Range&, const Range&) = default;
};

// What a change touched, so that the view draws only those cells again.
struct Damage {
  bool all = false;          // sizes, grids or the whole draft: draw everything
  bool cursor = false;       // the cursor or the mark moved
  std::vector<int> threads;  // threads whose threading or warp colour changed (from 0)
  std::vector<int> picks;    // picks whose treadling, liftplan or weft colour changed
  draft::Mask tieup = 0;     // treadles whose ties changed: each pick pressing one weaves anew
  FloatChanges floats;       // what the changes did to the floats (Model::float_counter)
  bool empty() const { return !all && !cursor && threads.empty() && picks.empty() && tieup == 0; }
};

// ---- Operations -----------------------------------------------------------

// Arrows in screen directions (harness 1 is the bottom row of the threading
// and the tie-up; pick 1 the top row of the treadling), Tab and Shift-Tab
// from grid to grid, PageUp and PageDown by `page` threads, picks or
// treadles along the grid's long axis, Home and End to its ends.
enum class Motion {
  up,
  down,
  left,
  right,
  next_grid,
  previous_grid,
  page_up,
  page_down,
  home,
  end
};
struct Move {
  Motion motion = Motion::right;
  int page = 1;  // what the view shows along the grid's long axis (Page keys only)
};
// A mouse press: the cursor to this cell (clamped to the draft).
struct Place {
  Cursor to;
};
// Space at the cursor: threading, the thread onto the cursor's harness only
// (again: unthreaded); tie-up, the tie; treadling, in a draft of at most one
// treadle to each pick the pick's treadle moved there (again: none), in one
// with several to a pick the treadle pressed or let go (the others stay);
// liftplan, the harness; colour grids, the next colour (as StepColour).
struct Toggle {};
// The thread's or pick's colour to the next (by 1) or previous (by -1) of
// the colour list: the draft's own colours, then the display's sixteen.
struct StepColour {
  int by = 1;
};
// A colour given for the thread (warp colours) or pick (weft colours) under
// the cursor, or, with a range marked there, for every one of the range:
// one step of the history.
struct SetColour {
  draft::Rgb colour;
};
// The draft's title.
struct SetTitle {
  std::string title;
};
// M: the mark at the cursor's thread or pick (again at the same place: no
// mark). Not a change of the draft, so not a step of the history.
struct SetMark {};
// I: a copy of the thread or pick under the cursor inserted before it (the
// cursor stays on the new one). X: the thread or pick deleted (the last one
// of a draft stays).
struct Insert {};
struct Delete {};
// On the range from the mark to the cursor: repeated to `times` copies in
// all (2 adds one copy after it); mirrored after itself as a point repeat,
// last..first again after last without doubling the turning thread (4
// threads 1 2 3 4 become 1 2 3 4 3 2 1); reversed in place.
struct Repeat {
  int times = 2;
};
struct Mirror {};
struct Reverse {};
// T: treadled as drawn in: as many picks as threads, pick k pressing the
// treadle numbered as thread k's harness(es), a treadle with no ties tied to
// its own harness; with a liftplan, pick k lifts thread k's harnesses.
struct TreadleAsDrawnIn {};
// W: the cloth turned through 90 degrees and seen from the same face (see
// `turned`), the cursor and the mark going with their threads and picks.
struct Turn {};
// The harness or treadle count (1 to 64). Harnesses removed: their ties,
// liftplan lifts and threads go, a thread left on none is unthreaded.
// Treadles removed: their ties and presses go. A liftplan has no treadle
// count to change.
struct SetHarnesses {
  int count = 0;
};
struct SetTreadles {
  int count = 0;
};
// A treadled draft to its liftplan (each pick lifts what its treadles are
// tied to), and a liftplan to treadles: one treadle per distinct lift in the
// order they first appear, tied to it, each pick pressing its own; when that
// needs more than 64, treadles pressed together: one for each lift that is
// not made of smaller lifts, or, where that is still more than the harnesses
// lifted, one for each harness (a skeleton tie-up), so a liftplan always
// gets treadles. A pick that lifts nothing presses nothing.
struct ToLiftplan {};
struct ToTreadles {};
// The whole draft replaced by one made from it (a profile's block weave,
// or the profile read back from one): one step of the history, undone whole.
struct ReplaceDraft {
  draft::Draft draft;
};
// U and R.
struct Undo {};
struct Redo {};

using Operation =
    std::variant<Move, Place, Toggle, StepColour, SetColour, SetTitle, SetMark, Insert, Delete,
                 Repeat, Mirror, Reverse, TreadleAsDrawnIn, Turn, SetHarnesses, SetTreadles,
                 ToLiftplan, ToTreadles, ReplaceDraft, Undo, Redo>;

// What an operation did: changed the draft (a step of the history), only
// moved (cursor or mark), nothing, or was refused with a line to show.
struct Outcome {
  enum Kind { changed, moved, nothing, refused } kind = nothing;
  std::string message;  // refused: capitals, e.g. "MARK ONE END OF THE RANGE WITH M"
};

// ---- The model ------------------------------------------------------------

// The history keeps at least this many steps to undo.
inline constexpr int history_steps = 256;

class Model {
 public:
  // `display` is the display's colours (palette order), which the colour
  // steps offer after the draft's own.
  Model(draft::Draft draft, std::span<const draft::Rgb> display);
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;
  ~Model();

  const draft::Draft& draft() const { return draft_; }
  const Cursor& cursor() const { return cursor_; }
  const std::optional<Mark>& mark() const { return mark_; }
  // The range from the mark to the cursor, when the mark is on the axis of
  // the cursor's grid.
  std::optional<Range> range() const;

  Outcome apply(const Operation& operation);
  bool can_undo() const;
  bool can_redo() const;

  // What changed since the last call, which forgets it.
  Damage take_damage();

  // The longest floats of both faces over the whole cloth, round the repeat,
  // and where they lie.
  Floats floats() const;
  const FloatCounter& float_counter() const;
  // The weaver's limit (as the draft's file kept it, else 7); the status row
  // is red above it. Not a step of the history, but a change to save.
  int float_limit() const { return float_limit_; }
  void set_float_limit(int limit) { float_limit_ = limit; }
  bool floats_too_long() const;

  // Whether the draft (or the float limit) differs from the one last saved,
  // or opened; a draft that never was in a file (`saved` false at the
  // start: typed, or a blend just made) differs until it is saved.
  bool modified() const;
  void mark_saved();
  void mark_unsaved();

  // The colours Space steps through.
  const std::vector<draft::Rgb>& colours() const { return colours_; }

 private:
  struct Step;
  struct Impl;
  friend struct Impl;

  draft::Draft draft_;
  Cursor cursor_;
  std::optional<Mark> mark_;
  int float_limit_ = default_float_limit;
  std::vector<draft::Rgb> colours_;
  std::unique_ptr<Impl> impl_;
};

// The draft of the cloth turned through 90 degrees, seen from the same
// face: threading and treadling change places (threads and picks, with
// their colours, spacing, thickness and yarns), harness and treadle counts
// exchanged, the tie-up transposed and inverted, so that a crossing where
// the warp was on top is one where the new weft is; a liftplan transposed
// and inverted the same way. Turned twice, the draft is as it was (a draft
// without colours of its own then has them as it showed them).
draft::Draft turned(const draft::Draft& draft);

// A new empty draft: `threads` unthreaded threads, `picks` picks pressing
// nothing, the counts given, no tie-up, white warp and blue weft.
draft::Draft new_draft(int threads, int picks, int harnesses, int treadles);

}  // namespace volan::editor
