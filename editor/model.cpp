#include "editor/model.h"

#include <algorithm>
#include <bit>
#include <deque>
#include <numeric>

#include "draft/select.h"
#include "draft/wif.h"
#include "editor/kept.h"

namespace volan::editor {

using draft::Draft;
using draft::Mask;
using draft::Rgb;

namespace {

// The lowest `count` bits set: 3 gives binary 111. From 64 up the full mask is returned without a
// shift, since shifting a 64-bit value by 64 is undefined.
Mask all_of(int count) {
  if (count <= 0) return 0;
  return count >= 64 ? ~Mask{0} : (Mask{1} << count) - 1;
}

Mask bit(int i) { return Mask{1} << i; }

// An empty axis gives 0 as well, so operations must check the count before they index with the
// cursor.
int last_index(int count) { return std::max(count - 1, 0); }

// An old value of one cell, put back by undo.
struct CellEdit {
  enum Field { threading, tieup, picks, warp_colour, weft_colour } field;
  int index = 0;
  // Used for threading, tie-up and picks; the colour fields leave it 0 and use `colour`.
  Mask mask = 0;
  Rgb colour;
};

}  // namespace

// The colour rows share the axis of the grid they belong to. The tie-up has neither axis, so
// callers must handle an empty result.
std::optional<Axis> axis_of(Grid grid) {
  switch (grid) {
    case Grid::threading:
    case Grid::warp_colours:
      return Axis::threads;
    case Grid::treadling:
    case Grid::weft_colours:
      return Axis::picks;
    case Grid::tieup:
      break;
  }
  return std::nullopt;
}

// One step of the history: the operation (redo applies it again from where
// it was first applied) and what undo puts back, cells one by one or the
// whole draft.
struct Model::Step {
  Operation operation;
  Cursor cursor;
  std::optional<Mark> mark;
  std::vector<CellEdit> cells;
  std::optional<std::string> title;  // the title before, where it changed
  std::unique_ptr<Draft> before;
  // Given once in apply and kept through undo and redo; modified compares it with the id at the
  // last save.
  long id = 0;
};

struct Model::Impl {
  Model& m;
  FloatCounter floats;
  std::deque<Step> undo;
  std::vector<Step> redo;
  Damage damage;
  Step* recording = nullptr;
  long next_id = 1;
  // The draft as last saved (or opened; none: never in a file), the step
  // the history was at then, and the float limit then.
  std::shared_ptr<const Draft> saved;
  long saved_id = 0;
  int saved_limit = 7;
  // The step whose state the history starts from: the last one dropped off
  // its far end (0: the draft as opened).
  long base_id = 0;
  // Changes applied, undone or redone; and the last comparison with the
  // saved draft, kept until the next.
  long changes = 0;
  mutable long compared_id = -1, compared_changes = -1;
  mutable bool differs = false;
  // How many cells (and the title) differ from the saved draft, where
  // known: kept by each cell's change, lost when the draft is replaced.
  mutable long unlike = 0;
  mutable bool unlike_known = false;
  template <typename T>
  void compare_cell(const std::vector<T> Draft::*list, int i, const T& before, const T& now) {
    if (!unlike_known || !saved) return;
    const std::vector<T>& kept = (*saved).*list;
    if (static_cast<std::size_t>(i) >= kept.size()) {
      unlike_known = false;
      return;
    }
    unlike += (now != kept[i]) - (before != kept[i]);
  }

  // Picks pressing more than one treadle (a press in the treadling then
  // toggles rather than moves).
  int several = 0;
  void count_several() {
    several = static_cast<int>(std::count_if(m.draft_.picks.begin(), m.draft_.picks.end(),
                                             [](Mask p) { return std::popcount(p) > 1; }));
  }

  explicit Impl(Model& model) : m(model), floats(model.draft_) { count_several(); }

  Draft& d() { return m.draft_; }
  Cursor& c() { return m.cursor_; }
  int threads() const { return m.draft_.threads(); }
  int picks() const { return m.draft_.pick_count(); }

  long top_id() const { return undo.empty() ? base_id : undo.back().id; }

  // ---- changes, each recorded for undo and marked for the view ----------

  void set_threading(int t, Mask mask) {
    Mask& cell = d().threading[t];
    if (cell == mask) return;
    if (recording) recording->cells.push_back({CellEdit::threading, t, cell, {}});
    compare_cell(&Draft::threading, t, cell, mask);
    cell = mask;
    floats.set_thread(t, mask);
    damage.threads.push_back(t);
  }
  void set_pick(int p, Mask mask) {
    Mask& cell = d().picks[p];
    if (cell == mask) return;
    if (recording) recording->cells.push_back({CellEdit::picks, p, cell, {}});
    compare_cell(&Draft::picks, p, cell, mask);
    several += (std::popcount(mask) > 1) - (std::popcount(cell) > 1);
    cell = mask;
    floats.set_shed(p, draft::raised(d(), p));
    damage.picks.push_back(p);
  }
  void set_tie(int treadle, Mask mask) {
    Mask& cell = d().tieup[treadle];
    if (cell == mask) return;
    if (recording) recording->cells.push_back({CellEdit::tieup, treadle, cell, {}});
    compare_cell(&Draft::tieup, treadle, cell, mask);
    cell = mask;
    // Picks pressing the same treadles raise the same harnesses.
    std::optional<std::pair<Mask, Mask>> last;  // the treadles pressed, what they raise
    for (int p = 0; p < picks(); ++p) {
      Mask pressed = d().picks[p];
      if (!(pressed >> treadle & 1)) continue;
      if (!last || last->first != pressed) last = {pressed, draft::raised(d(), p)};
      floats.set_shed(p, last->second);
    }
    damage.tieup |= bit(treadle);
  }
  void set_warp_colour(int t, Rgb colour) {
    Rgb& cell = d().warp_colours[t];
    if (cell == colour) return;
    if (recording) recording->cells.push_back({CellEdit::warp_colour, t, 0, cell});
    compare_cell(&Draft::warp_colours, t, cell, colour);
    cell = colour;
    damage.threads.push_back(t);
  }
  void set_title(const std::string& title) {
    if (unlike_known && saved) unlike += (title != saved->title) - (d().title != saved->title);
    d().title = title;
  }
  void set_weft_colour(int p, Rgb colour) {
    Rgb& cell = d().weft_colours[p];
    if (cell == colour) return;
    if (recording) recording->cells.push_back({CellEdit::weft_colour, p, 0, cell});
    compare_cell(&Draft::weft_colours, p, cell, colour);
    cell = colour;
    damage.picks.push_back(p);
  }
  // The whole draft replaced (undo puts the old one back whole).
  void replace(Draft next) {
    if (recording && !recording->before) recording->before = std::make_unique<Draft>(d());
    d() = std::move(next);
    floats = FloatCounter(d());
    count_several();
    damage.all = true;
    unlike_known = false;
    clamp();
  }

  // Brings the cursor and mark back inside the draft after a change of shape or a step past an
  // edge. Toggle and StepColour index with these numbers and check only for empty counts.
  void clamp() {
    Cursor& k = c();
    const Draft& dr = d();
    k.thread = std::clamp(k.thread, 0, last_index(dr.threads()));
    k.pick = std::clamp(k.pick, 0, last_index(dr.pick_count()));
    k.harness = std::clamp(k.harness, 0, last_index(dr.harnesses));
    k.treadle = std::clamp(k.treadle, 0, last_index(dr.treadles));
    if (m.mark_) {
      int count = m.mark_->axis == Axis::threads ? dr.threads() : dr.pick_count();
      m.mark_->index = std::clamp(m.mark_->index, 0, last_index(count));
    }
  }

  // ---- the operations ----------------------------------------------------

  Outcome moved(const Cursor& before) {
    // Motions step past the ends freely; clamping first makes a step off the edge equal the old
    // cursor, which is reported as nothing.
    clamp();
    if (c() == before) return {Outcome::nothing, {}};
    damage.cursor = true;
    return {Outcome::moved, {}};
  }

  Outcome operator()(const Move& op) {
    Cursor before = c();
    Cursor& k = c();
    const Draft& dr = d();
    bool lift = dr.liftplan();
    // A page of 0 or less becomes 1, and the upper bound keeps the sum with an index far from
    // overflow.
    int page = std::clamp(op.page, 1, draft::max_threads);
    // The number the grid's long axis moves and its count.
    auto along = [&]() -> std::pair<int*, int> {
      switch (k.grid) {
        case Grid::threading:
        case Grid::warp_colours:
          return {&k.thread, dr.threads()};
        case Grid::tieup:
          return {&k.treadle, dr.treadles};
        case Grid::treadling:
        case Grid::weft_colours:
          return {&k.pick, dr.pick_count()};
      }
      return {&k.thread, dr.threads()};
    };
    // Null in the weft colours, where left and right do nothing. In the treadling the columns are
    // harnesses for a liftplan and treadles otherwise.
    auto across = [&]() -> int* {  // left and right
      switch (k.grid) {
        case Grid::threading:
        case Grid::warp_colours:
          return &k.thread;
        case Grid::tieup:
          return &k.treadle;
        case Grid::treadling:
          return lift ? &k.harness : &k.treadle;
        case Grid::weft_colours:
          return nullptr;
      }
      return nullptr;
    };
    switch (op.motion) {
      case Motion::left:
        if (int* n = across()) --*n;
        break;
      case Motion::right:
        if (int* n = across()) ++*n;
        break;
      case Motion::up:
      case Motion::down: {
        // Up raises the harness number but lowers the pick number. The warp colours match neither
        // test, so the cursor stays there.
        int by = op.motion == Motion::up ? 1 : -1;
        if (k.grid == Grid::threading || k.grid == Grid::tieup) k.harness += by;
        if (k.grid == Grid::treadling || k.grid == Grid::weft_colours) k.pick -= by;
        break;
      }
      case Motion::next_grid:
      case Motion::previous_grid: {
        // Adding 4 modulo 5 steps back by one without going negative: grid 0 goes to 4, and grid 3
        // to 7 % 5 = 2.
        int g = static_cast<int>(k.grid) + (op.motion == Motion::next_grid ? 1 : 4);
        k.grid = static_cast<Grid>(g % 5);
        break;
      }
      case Motion::page_up:
        *along().first -= page;
        break;
      case Motion::page_down:
        *along().first += page;
        break;
      case Motion::home:
        *along().first = 0;
        break;
      case Motion::end: {
        auto [n, count] = along();
        *n = last_index(count);
        break;
      }
    }
    return moved(before);
  }

  Outcome operator()(const Place& op) {
    Cursor before = c();
    c() = op.to;
    // A grid value outside 0 to 4 falls back to the previous grid; the other numbers are clamped
    // in moved.
    int g = static_cast<int>(op.to.grid);
    if (g < 0 || g > 4) c().grid = before.grid;
    return moved(before);
  }

  Outcome operator()(const SetMark&) {
    std::optional<Axis> axis = axis_of(c().grid);
    if (!axis) return {Outcome::refused, "A RANGE IS MARKED IN THE THREADING OR THE TREADLING"};
    // A mark set in a colour row also serves the grid of the same axis. Marking the same place
    // twice clears the mark.
    Mark here{*axis, *axis == Axis::threads ? c().thread : c().pick};
    if (m.mark_ == here)
      m.mark_.reset();
    else
      m.mark_ = here;
    damage.cursor = true;
    return {Outcome::moved, {}};
  }

  Outcome operator()(const Toggle&) {
    Cursor k = c();
    Draft& dr = d();
    switch (k.grid) {
      case Grid::threading: {
        if (threads() == 0 || dr.harnesses <= 0) return {};
        Mask on = bit(k.harness);
        set_threading(k.thread, dr.threading[k.thread] == on ? 0 : on);
        return {Outcome::changed, {}};
      }
      case Grid::tieup: {
        if (dr.treadles <= 0 || dr.harnesses <= 0) return {};
        if (static_cast<int>(dr.tieup.size()) <= k.treadle) {
          Draft next = dr;
          next.tieup.resize(dr.treadles, 0);
          next.tieup[k.treadle] ^= bit(k.harness);
          replace(std::move(next));
        } else {
          set_tie(k.treadle, dr.tieup[k.treadle] ^ bit(k.harness));
        }
        return {Outcome::changed, {}};
      }
      case Grid::treadling: {
        int column = dr.liftplan() ? k.harness : k.treadle;
        int columns = dr.liftplan() ? dr.harnesses : dr.treadles;
        if (picks() == 0 || columns <= 0) return {};
        // A draft of one treadle to a pick keeps one: the press moves it
        // (on the pressed one, lets it go). Several to a pick: each toggles.
        bool single = !dr.liftplan() && several == 0;
        Mask now = dr.picks[k.pick];
        set_pick(k.pick, single ? (now == bit(column) ? 0 : bit(column)) : now ^ bit(column));
        return {Outcome::changed, {}};
      }
      case Grid::warp_colours:
      case Grid::weft_colours:
        return (*this)(StepColour{1});
    }
    return {};
  }

  Outcome operator()(const StepColour& op) {
    Cursor k = c();
    bool warp = k.grid == Grid::warp_colours;
    if (!warp && k.grid != Grid::weft_colours)
      return {Outcome::refused, "COLOURS ARE CHANGED IN THE ROW AND COLUMN OF COLOURS"};
    if ((warp ? threads() : picks()) == 0 || m.colours_.empty()) return {};
    // When either colour list doesn't have one entry per thread or pick, both are brought to size
    // in a copy that replaces the draft, so undo restores the old lengths too.
    bool whole = d().warp_colours.size() != static_cast<std::size_t>(threads()) ||
                 d().weft_colours.size() != static_cast<std::size_t>(picks());
    Draft next;
    Draft& dr = whole ? (next = d()) : d();
    if (whole) {
      dr.warp_colours.resize(threads(), draft::default_warp_colour);
      dr.weft_colours.resize(picks(), draft::default_weft_colour);
    }
    Rgb now = warp ? dr.warp_colours[k.thread] : dr.weft_colours[k.pick];
    const auto& list = m.colours_;
    long n = static_cast<long>(list.size());
    long at = std::find(list.begin(), list.end(), now) - list.begin();
    // A colour missing from the list counts as the first, so a step of 1 leads to the second.
    if (at == n) at = 0;
    // The remainder of a negative number is negative in C++, hence the second wrap: with 5
    // colours, position 0 and a step of -1 give -1, then 4.
    long to = ((at + op.by) % n + n) % n;
    Rgb colour = list[to];
    if (whole) {
      (warp ? dr.warp_colours[k.thread] : dr.weft_colours[k.pick]) = colour;
      replace(std::move(next));
    } else if (warp) {
      set_warp_colour(k.thread, colour);
    } else {
      set_weft_colour(k.pick, colour);
    }
    return {Outcome::changed, {}};
  }

  Outcome operator()(const SetTitle& op) {
    if (op.title == d().title) return {};
    if (recording && !recording->title) recording->title = d().title;
    set_title(op.title);
    damage.cursor = true;  // the status row shows it
    return {Outcome::changed, {}};
  }

  Outcome operator()(const SetColour& op) {
    Cursor k = c();
    bool warp = k.grid == Grid::warp_colours;
    if (!warp && k.grid != Grid::weft_colours)
      return {Outcome::refused, "COLOURS ARE CHANGED IN THE ROW AND COLUMN OF COLOURS"};
    int n = warp ? threads() : picks();
    if (n == 0) return {};
    int here = warp ? k.thread : k.pick;
    std::optional<Range> r = m.range();
    int first = r ? r->first : here, last = r ? r->last : here;
    std::vector<Rgb>& list = warp ? d().warp_colours : d().weft_colours;
    if (list.size() != static_cast<std::size_t>(n)) {
      Draft next = d();
      next.warp_colours.resize(threads(), draft::default_warp_colour);
      next.weft_colours.resize(picks(), draft::default_weft_colour);
      std::vector<Rgb>& to = warp ? next.warp_colours : next.weft_colours;
      std::fill(to.begin() + first, to.begin() + last + 1, op.colour);
      if (next == d()) return {};
      replace(std::move(next));
      return {Outcome::changed, {}};
    }
    bool any = false;
    for (int i = first; i <= last; ++i) {
      any |= list[i] != op.colour;
      warp ? set_warp_colour(i, op.colour) : set_weft_colour(i, op.colour);
    }
    return any ? Outcome{Outcome::changed, {}} : Outcome{};
  }

  // The threads or picks of the cursor's axis taken anew in the order
  // `from` gives (-1: a new one).
  void reselect(Axis axis, const std::vector<int>& from) {
    // `from` holds old indices in their new order: a repeated index copies a thread or pick, and
    // one left out drops it.
    replace(axis == Axis::threads ? draft::select_threads(d(), from)
                                  : draft::select_picks(d(), from));
  }
  int count(Axis axis) const { return axis == Axis::threads ? threads() : picks(); }
  static std::string too_many(Axis axis) {
    return axis == Axis::threads ? "A DRAFT HAS AT MOST 10000 THREADS"
                                 : "A DRAFT HAS AT MOST 10000 PICKS";
  }
  static int limit(Axis axis) {
    return axis == Axis::threads ? draft::max_threads : draft::max_picks;
  }

  Outcome operator()(const Insert&) {
    std::optional<Axis> axis = axis_of(c().grid);
    if (!axis) return {Outcome::refused, "THREADS AND PICKS ARE INSERTED IN THEIR GRIDS"};
    int n = count(*axis);
    if (n >= limit(*axis)) return {Outcome::refused, too_many(*axis)};
    int at = *axis == Axis::threads ? c().thread : c().pick;
    std::vector<int> from(n + 1);
    std::iota(from.begin(), from.end(), 0);
    if (n == 0) {
      from[0] = -1;
    } else {
      // Doubles the thread or pick at the cursor: with n = 3 and the cursor at 1, `from` is 0 1 1
      // 2.
      for (int i = at + 1; i <= n; ++i) from[i] = i - 1;
    }
    reselect(*axis, from);
    return {Outcome::changed, {}};
  }

  Outcome operator()(const Delete&) {
    std::optional<Axis> axis = axis_of(c().grid);
    if (!axis) return {Outcome::refused, "THREADS AND PICKS ARE DELETED IN THEIR GRIDS"};
    int n = count(*axis);
    if (n == 0) return {};
    if (n == 1)
      return {Outcome::refused,
              *axis == Axis::threads ? "THE LAST THREAD STAYS" : "THE LAST PICK STAYS"};
    int at = *axis == Axis::threads ? c().thread : c().pick;
    std::vector<int> from;
    from.reserve(n - 1);
    for (int i = 0; i < n; ++i)
      if (i != at) from.push_back(i);
    // The cursor keeps its number, so it lands on the following thread or pick, or on the new last
    // one after clamping.
    reselect(*axis, from);
    return {Outcome::changed, {}};
  }

  // The marked range, or why there is none.
  std::optional<Range> marked(Outcome& refusal) {
    std::optional<Range> r = m.range();
    if (!r) refusal = {Outcome::refused, "MARK ONE END OF THE RANGE WITH M"};
    return r;
  }

  Outcome operator()(const Repeat& op) {
    Outcome out;
    std::optional<Range> r = marked(out);
    if (!r) return out;
    if (op.times < 1) return {Outcome::refused, "REPEAT IT AT LEAST ONCE"};
    int n = count(r->axis);
    if (op.times == 1) return {};
    // Checked in 64 bits before the list is built, since a large `times` could overflow an int
    // product.
    if (static_cast<long long>(n) + static_cast<long long>(r->size()) * (op.times - 1) >
        limit(r->axis))
      return {Outcome::refused, too_many(r->axis)};
    // `times` counts the original, so times - 1 copies follow it: range 1 to 2 of 4, three times,
    // gives 0 1 2 1 2 1 2 3.
    std::vector<int> from;
    for (int i = 0; i <= r->last; ++i) from.push_back(i);
    for (int k = 1; k < op.times; ++k)
      for (int i = r->first; i <= r->last; ++i) from.push_back(i);
    for (int i = r->last + 1; i < n; ++i) from.push_back(i);
    reselect(r->axis, from);
    return {Outcome::changed, {}};
  }

  Outcome operator()(const Mirror&) {
    Outcome out;
    std::optional<Range> r = marked(out);
    if (!r) return out;
    int n = count(r->axis);
    if (r->size() == 1) return {};
    if (n + r->size() - 1 > limit(r->axis)) return {Outcome::refused, too_many(r->axis)};
    std::vector<int> from;
    for (int i = 0; i <= r->last; ++i) from.push_back(i);
    // Starts one before the last, so the turning point isn't doubled: range 1 to 3 of 5 gives 0 1
    // 2 3 2 1 4.
    for (int i = r->last - 1; i >= r->first; --i) from.push_back(i);
    for (int i = r->last + 1; i < n; ++i) from.push_back(i);
    reselect(r->axis, from);
    return {Outcome::changed, {}};
  }

  Outcome operator()(const Reverse&) {
    Outcome out;
    std::optional<Range> r = marked(out);
    if (!r) return out;
    if (r->size() == 1) return {};
    std::vector<int> from(count(r->axis));
    std::iota(from.begin(), from.end(), 0);
    std::reverse(from.begin() + r->first, from.begin() + r->last + 1);
    reselect(r->axis, from);
    return {Outcome::changed, {}};
  }

  Outcome operator()(const TreadleAsDrawnIn&) {
    const Draft& dr = d();
    int n = dr.threads();
    std::vector<int> from(n);
    // One pick for each thread: missing picks are made new and surplus ones dropped, then the loop
    // below overwrites their masks.
    for (int k = 0; k < n; ++k) from[k] = k < dr.pick_count() ? k : -1;
    Draft next = draft::select_picks(dr, from);
    Mask harnesses = all_of(next.harnesses);
    int used = 0;
    for (int k = 0; k < n; ++k) {
      Mask on = next.threading[k] & harnesses;
      next.picks[k] = on;
      // The highest bit in use, counted from 1: binary 1010 has 60 leading zeros and gives 4.
      if (on) used = std::max(used, 64 - std::countl_zero(on));
    }
    if (!next.liftplan()) {
      // Harness numbers now serve as treadle numbers, so there must be a treadle for the highest
      // one. Treadles without ties get the harness of the same number, and existing ties stay.
      next.treadles = std::max(next.treadles, used);
      next.tieup.resize(next.treadles, 0);
      for (int t = 0; t < next.treadles && t < next.harnesses; ++t)
        if (next.tieup[t] == 0) next.tieup[t] = bit(t);
    }
    // An identical result makes no step in the history and leaves the redo steps alone.
    if (next == dr) return {};
    replace(std::move(next));
    return {Outcome::changed, {}};
  }

  Outcome operator()(const Turn&) {
    const Draft& dr = d();
    if (dr.threads() == 0 || dr.pick_count() == 0)
      return {Outcome::refused, "A DRAFT WITHOUT THREADS OR PICKS IS NOT TURNED"};
    Cursor& k = c();
    std::swap(k.thread, k.pick);
    if (!dr.liftplan()) std::swap(k.harness, k.treadle);
    switch (k.grid) {
      case Grid::threading:
        k.grid = Grid::treadling;
        break;
      case Grid::treadling:
        k.grid = Grid::threading;
        break;
      case Grid::warp_colours:
        k.grid = Grid::weft_colours;
        break;
      case Grid::weft_colours:
        k.grid = Grid::warp_colours;
        break;
      case Grid::tieup:
        break;
    }
    if (m.mark_) m.mark_->axis = m.mark_->axis == Axis::threads ? Axis::picks : Axis::threads;
    replace(turned(dr));
    return {Outcome::changed, {}};
  }

  Outcome operator()(const SetHarnesses& op) {
    if (op.count < 1 || op.count > draft::max_harnesses)
      return {Outcome::refused, "A LOOM HAS 1 TO 64 HARNESSES"};
    if (op.count == d().harnesses) return {};
    Draft next = d();
    // Clears the harnesses that are cut off. Picks are masked only in a liftplan, because
    // otherwise their bits are treadles.
    Mask keep = all_of(op.count);
    next.harnesses = op.count;
    for (Mask& m : next.threading) m &= keep;
    for (Mask& m : next.tieup) m &= keep;
    if (next.liftplan())
      for (Mask& m : next.picks) m &= keep;
    replace(std::move(next));
    return {Outcome::changed, {}};
  }

  Outcome operator()(const SetTreadles& op) {
    if (d().liftplan()) return {Outcome::refused, "A LIFTPLAN HAS NO TREADLES"};
    if (op.count < 1 || op.count > draft::max_treadles)
      return {Outcome::refused, "A LOOM HAS 1 TO 64 TREADLES"};
    // The same count still goes ahead when the tie-up list has another length, which is then
    // filled or trimmed.
    if (op.count == d().treadles && static_cast<int>(d().tieup.size()) == op.count) return {};
    Draft next = d();
    Mask keep = all_of(op.count);
    next.treadles = op.count;
    next.tieup.resize(op.count, 0);
    for (Mask& m : next.picks) m &= keep;
    replace(std::move(next));
    return {Outcome::changed, {}};
  }

  Outcome operator()(const ToLiftplan&) {
    const Draft& dr = d();
    if (dr.liftplan()) return {};
    Draft next = dr;
    Mask harnesses = all_of(dr.harnesses);
    for (Mask& pick : next.picks) {
      // A pick lifts the union of what its treadles are tied to: ties of 0011 and 0110 give 0111.
      Mask lifted = 0;
      for (int t = 0; t < dr.treadles && t < static_cast<int>(dr.tieup.size()); ++t)
        if (pick >> t & 1) lifted |= dr.tieup[t];
      pick = lifted & harnesses;
    }
    next.treadles = 0;
    next.tieup.clear();
    // Keeps the cursor in the same column, now read as a harness; replace clamps it.
    if (c().grid == Grid::treadling) c().harness = c().treadle;
    replace(std::move(next));
    return {Outcome::changed, {}};
  }

  Outcome operator()(const ToTreadles&) {
    const Draft& dr = d();
    if (!dr.liftplan()) return {};
    std::vector<Mask> lifts;  // distinct, in the order they first appear
    for (Mask pick : dr.picks)
      if (pick && std::find(lifts.begin(), lifts.end(), pick) == lifts.end()) lifts.push_back(pick);
    std::vector<Mask> treadles = lifts;
    if (lifts.size() > static_cast<std::size_t>(draft::max_treadles)) {
      // Several treadles to a pick: only the lifts that are not the union of
      // smaller lifts need a treadle of their own.
      Mask used = 0;
      for (Mask s : lifts) used |= s;
      auto harnesses_used = static_cast<std::size_t>(std::popcount(used));
      treadles.clear();
      for (Mask s : lifts) {
        Mask smaller = 0;
        for (Mask o : lifts)
          if (o != s && (o & ~s) == 0) smaller |= o;
        if (smaller != s) treadles.push_back(s);
        // Past the harnesses used, the skeleton below is taken: no need to
        // look further (among ten thousand lifts, each against every other).
        if (treadles.size() > harnesses_used) break;
      }
      // Still more than the harnesses they lift: a treadle for each harness
      // (a skeleton tie-up) weaves every lift, with never more than 64.
      if (treadles.size() > harnesses_used) {
        treadles.clear();
        for (int h = 0; h < dr.harnesses; ++h)
          if (used >> h & 1) treadles.push_back(bit(h));
      }
    }
    Draft next = dr;
    next.treadles = std::max<int>(static_cast<int>(treadles.size()), 1);
    next.tieup = treadles;
    next.tieup.resize(next.treadles, 0);
    for (Mask& pick : next.picks) {
      Mask pressed = 0;
      for (std::size_t t = 0; t < treadles.size(); ++t)
        if (treadles.size() == lifts.size() ? treadles[t] == pick : (treadles[t] & ~pick) == 0)
          pressed |= bit(static_cast<int>(t));
      pick = pick ? pressed : 0;
    }
    if (c().grid == Grid::treadling) c().treadle = 0;
    replace(std::move(next));
    return {Outcome::changed, {}};
  }

  Outcome operator()(const ReplaceDraft& op) {
    if (op.draft == d()) return {};
    replace(op.draft);
    return {Outcome::changed, {}};
  }

  Outcome operator()(const Undo&) {
    if (undo.empty()) return {};
    Step step = std::move(undo.back());
    undo.pop_back();
    if (step.before) {
      Draft old = std::move(*step.before);
      recording = nullptr;
      replace(std::move(old));
      step.before.reset();
    } else {
      for (auto it = step.cells.rbegin(); it != step.cells.rend(); ++it) put_back(*it);
      step.cells.clear();
      if (step.title) {
        std::string now = d().title;
        set_title(*step.title);
        *step.title = std::move(now);
      }
      step.title.reset();
    }
    c() = step.cursor;
    m.mark_ = step.mark;
    clamp();
    damage.cursor = true;
    ++changes;
    redo.push_back(std::move(step));
    return {Outcome::changed, {}};
  }

  void put_back(const CellEdit& e) {
    switch (e.field) {
      case CellEdit::threading:
        set_threading(e.index, e.mask);
        break;
      case CellEdit::tieup:
        set_tie(e.index, e.mask);
        break;
      case CellEdit::picks:
        set_pick(e.index, e.mask);
        break;
      case CellEdit::warp_colour:
        set_warp_colour(e.index, e.colour);
        break;
      case CellEdit::weft_colour:
        set_weft_colour(e.index, e.colour);
        break;
    }
  }

  Outcome operator()(const Redo&) {
    if (redo.empty()) return {};
    Step step = std::move(redo.back());
    redo.pop_back();
    // Operations read the cursor and mark instead of carrying positions, so both must be restored
    // before the operation runs again.
    c() = step.cursor;
    m.mark_ = step.mark;
    damage.cursor = true;
    return record(step);
  }

  // Applies step.operation, recording what it changes in the step, and
  // keeps the step when the draft changed.
  Outcome record(Step& step) {
    step.cursor = c();
    step.mark = m.mark_;
    recording = &step;
    Outcome out = std::visit(*this, step.operation);
    recording = nullptr;
    if (out.kind == Outcome::changed) {
      ++changes;
      undo.push_back(std::move(step));
      while (undo.size() > static_cast<std::size_t>(history_steps)) {
        base_id = undo.front().id;
        undo.pop_front();
      }
    }
    return out;
  }

  Outcome apply(const Operation& op) {
    // These make no step of their own: moves and marks change no cell, and Undo and Redo shift
    // steps between the two stacks themselves.
    if (std::holds_alternative<Undo>(op) || std::holds_alternative<Redo>(op) ||
        std::holds_alternative<Move>(op) || std::holds_alternative<Place>(op) ||
        std::holds_alternative<SetMark>(op))
      return std::visit(*this, op);
    Step step;
    step.operation = op;
    step.id = next_id++;
    Outcome out = record(step);
    // Only a change drops the redo steps; a refused operation or one without effect leaves them
    // usable.
    if (out.kind == Outcome::changed) redo.clear();
    return out;
  }
};

Model::Model(Draft draft, std::span<const Rgb> display) : draft_(std::move(draft)) {
  auto add = [this](Rgb colour) {
    if (std::find(colours_.begin(), colours_.end(), colour) == colours_.end())
      colours_.push_back(colour);
  };
  for (Rgb colour : draft_.warp_colours) add(colour);
  for (Rgb colour : draft_.weft_colours) add(colour);
  add(draft::default_warp_colour);
  add(draft::default_weft_colour);
  for (Rgb colour : display) add(colour);
  float_limit_ = kept_float_limit(draft_).value_or(default_float_limit);
  impl_ = std::make_unique<Impl>(*this);
  impl_->clamp();
  mark_saved();
}

Model::~Model() = default;

// Works in either direction: a mark at 5 and the cursor at 2 give 2 to 5. There is no range in the
// tie-up, on an empty axis, or when the mark belongs to the other axis.
std::optional<Range> Model::range() const {
  std::optional<Axis> axis = axis_of(cursor_.grid);
  if (!mark_ || !axis || mark_->axis != *axis) return std::nullopt;
  int count = *axis == Axis::threads ? draft_.threads() : draft_.pick_count();
  if (count == 0) return std::nullopt;
  int here = *axis == Axis::threads ? cursor_.thread : cursor_.pick;
  int there = std::clamp(mark_->index, 0, count - 1);
  return Range{*axis, std::min(here, there), std::max(here, there)};
}

Outcome Model::apply(const Operation& operation) { return impl_->apply(operation); }
bool Model::can_undo() const { return !impl_->undo.empty(); }
bool Model::can_redo() const { return !impl_->redo.empty(); }

Damage Model::take_damage() {
  Damage out = std::move(impl_->damage);
  impl_->damage = {};
  out.floats = impl_->floats.take_changes();
  return out;
}

Floats Model::floats() const { return impl_->floats.floats(); }
const FloatCounter& Model::float_counter() const { return impl_->floats; }
bool Model::floats_too_long() const { return floats().longest() > float_limit_; }

// The saved draft is kept whole, so that a step undone past the history's
// end, or a change made and made again by hand, is told by the draft itself;
// the history's step at saving tells it quickly where nothing else changed.
bool Model::modified() const {
  const Impl& i = *impl_;
  if (float_limit_ != i.saved_limit) return true;
  if (!i.saved) return true;
  if (i.top_id() == i.saved_id) return false;
  if (i.unlike_known) return i.unlike != 0;
  if (i.compared_id != i.top_id() || i.compared_changes != i.changes) {
    i.compared_id = i.top_id();
    i.compared_changes = i.changes;
    i.differs = !(draft_ == *i.saved);
    // Alike again: from here each cell's change tells it.
    if (!i.differs) {
      i.unlike_known = true;
      i.unlike = 0;
    }
  }
  return i.differs;
}
void Model::mark_saved() {
  impl_->saved = std::make_shared<const Draft>(draft_);
  impl_->saved_id = impl_->top_id();
  impl_->saved_limit = float_limit_;
  impl_->unlike_known = true;
  impl_->unlike = 0;
}
void Model::mark_unsaved() { impl_->saved.reset(); }

// Seen from the same face, the cloth turned has the old weft for its warp,
// and where the old warp was on top the new weft is: the crossings
// transposed and inverted. The tie-up carries the inversion (a treadle per
// old harness, tied to the new harnesses, the old treadles, it was not
// tied to), so a thread on one harness and a pick on one treadle weave it
// exactly. A liftplan has no tie-up: the new threading is what each old
// pick left down, the new liftplan what each old thread is not on, and
// the shed changes (the harnesses listed sink), so the new pick raises
// just the old thread's harnesses; for a rising liftplan of threads on one
// harness each that is exact, and turning again undoes every part of it.
Draft turned(const Draft& dr) {
  Draft next = dr;
  Mask harnesses = all_of(dr.harnesses);
  // A draft that has no colours of its own shows the default ones, which
  // go over with their threads like any others.
  if (next.warp_colours.empty()) next.warp_colours.assign(dr.threads(), draft::default_warp_colour);
  if (next.weft_colours.empty())
    next.weft_colours.assign(dr.pick_count(), draft::default_weft_colour);
  std::swap(next.warp_colours, next.weft_colours);
  std::swap(next.warp_spacing, next.weft_spacing);
  std::swap(next.warp_thickness, next.weft_thickness);
  std::swap(next.warp, next.weft);
  for (draft::OtherSection& o : next.other_entries)  // a yarn's symbol and the like
    o.name = o.name == "WARP" ? "WEFT" : o.name == "WEFT" ? "WARP" : o.name;
  std::stable_sort(next.other_entries.begin(), next.other_entries.end(),
                   [](const draft::OtherSection& a, const draft::OtherSection& b) {
                     auto place = [](const std::string& n) {
                       return n == "WEAVING" ? 0 : n == "WARP" ? 1 : 2;
                     };
                     return place(a.name) < place(b.name);
                   });
  if (dr.liftplan()) {
    next.threading.resize(dr.pick_count());
    for (int p = 0; p < dr.pick_count(); ++p) next.threading[p] = ~dr.picks[p] & harnesses;
    next.picks.resize(dr.threads());
    for (int t = 0; t < dr.threads(); ++t) next.picks[t] = ~dr.threading[t] & harnesses;
    next.rising_shed = !dr.rising_shed;
    return next;
  }
  next.threading = dr.picks;
  next.picks = dr.threading;
  next.harnesses = dr.treadles;
  next.treadles = dr.harnesses;
  next.tieup.assign(next.treadles, 0);
  for (int h = 0; h < dr.harnesses; ++h)
    for (int t = 0; t < dr.treadles; ++t)
      if (!(t < static_cast<int>(dr.tieup.size()) && (dr.tieup[t] >> h & 1)))
        next.tieup[h] |= bit(t);
  return next;
}

Draft new_draft(int threads, int picks, int harnesses, int treadles) {
  Draft d;
  d.harnesses = std::clamp(harnesses, 1, draft::max_harnesses);
  d.treadles = std::clamp(treadles, 0, draft::max_treadles);
  d.threading.assign(std::clamp(threads, 0, draft::max_threads), 0);
  d.picks.assign(std::clamp(picks, 0, draft::max_picks), 0);
  d.tieup.assign(d.treadles, 0);
  d.warp_colours.assign(d.threads(), draft::default_warp_colour);
  d.weft_colours.assign(d.pick_count(), draft::default_weft_colour);
  return d;
}

}  // namespace volan::editor
