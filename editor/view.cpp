#include "editor/view.h"

#include <algorithm>
#include <bit>

#include "console/screen/cp437.h"
#include "draft/wif.h"

namespace volan::editor {

namespace {

constexpr std::uint8_t dot = 250;         // an empty cell of a grid
constexpr std::uint8_t block = 219;       // a filled one
constexpr std::uint8_t upper_half = 223;  // foreground above, background below
constexpr std::uint8_t lower_half = 220;  // foreground below, background above
constexpr std::uint8_t down_arrow = 31;   // over the cursor's thread and treadle
constexpr std::uint8_t up_arrow = 30;     // under the cursor's warp colour
constexpr std::uint8_t left_arrow = 17;   // beside the cursor's harness
constexpr std::uint8_t right_arrow = 16;

// The colours of the grids, as on squared paper, in the display's colours.
const Rgb paper = palette_rgb(7), ink = palette_rgb(0), faint = palette_rgb(8);
const Rgb cursor_paper = palette_rgb(14), cursor_ink = palette_rgb(12);  // the cursor's cell
const Rgb mark = palette_rgb(15);                                        // the marks in the frame
const Rgb black = palette_rgb(0), text = palette_rgb(7);
const Rgb structure_warp = palette_rgb(0), structure_weft = palette_rgb(15);

bool has(draft::Mask m, int n) { return n < 64 && (m >> n & 1) != 0; }
Rgb rgb_of(draft::Rgb c) { return {c.r, c.g, c.b}; }

// Black on a light colour, white on a dark one.
Rgb contrast(Rgb c) { return c.r * 3 + c.g * 6 + c.b > 128 * 10 ? black : palette_rgb(15); }

// In a liftplan the picks name harnesses directly, so the treadling grid has a column per harness.
int treadle_count(const draft::Draft& d) { return d.liftplan() ? d.harnesses : d.treadles; }

// A cell of the threading or the tie-up.
volan::Cell square(bool filled, bool cursor) {
  if (cursor)
    return filled ? volan::Cell{block, cursor_ink, paper} : volan::Cell{dot, ink, cursor_paper};
  return filled ? volan::Cell{block, ink, paper} : volan::Cell{dot, faint, paper};
}

// The colour of a half cell of the treadling.
Rgb half(bool filled, bool cursor) {
  if (cursor) return filled ? cursor_ink : cursor_paper;
  return filled ? ink : paper;
}

// The arrow over the cursor's thread: up at its colour in the warp
// colours, down into the threading otherwise.
std::uint8_t thread_arrow(const Cursor& c) {
  return c.grid == Grid::warp_colours ? up_arrow : down_arrow;
}

// A half-block cell: `top` above, `bottom` below.
volan::Cell halves(Rgb top, Rgb bottom) { return {upper_half, top, bottom}; }
// The frame: mid grey, or on a screen of sixteen dark grey, as the
// sixteen's nearest to mid grey is the grids' own light grey paper.
volan::Cell frame_cell(const Scene& s, std::uint8_t ch = ' ') {
  return {ch, mark, s.true_colour ? frame_grey : faint};
}

std::string count_of(int n, int of, const char* what) {
  return std::string(what) + " " + std::to_string(n) + " OF " + std::to_string(of);
}

void put_text(Row& row, int column, const std::string& s, Rgb fg = text, Rgb bg = black) {
  for (std::size_t i = 0; i < s.size() && column - 1 + i < row.size(); ++i)
    if (column - 1 + static_cast<int>(i) >= 0)
      row[column - 1 + i] = {static_cast<std::uint8_t>(s[i]), fg, bg};
}

// The first shown so that `at` is among the `shown` from it.
int follow(int first, int at, int shown) {
  // Scrolls no further than needed: with 60 shown from 0, going to 60 makes the first 1, and going
  // back to 0 makes it 0 again.
  if (at < first) return at;
  if (at >= first + shown) return at - shown + 1;
  return first;
}

}  // namespace

Layout layout_for(const draft::Draft& d, int columns, int rows, bool cloth) {
  Layout l;
  l.columns = std::max(columns, min_cell_size.columns);
  l.rows = std::max(rows, min_cell_size.rows);
  l.cloth = cloth;
  if (cloth) {
    l.harness_rows = l.treadle_columns = 0;
    l.thread_columns = l.columns;
    l.pick_rows = status_row_of(l.rows) - 1;
    return l;
  }
  // Half the rows for the threading at the most (eight at least), a third
  // of the columns for the tie-up and treadling (sixteen at least).
  int most_harnesses = std::max(8, (l.rows - 9) / 2);
  int most_treadles = std::max(16, (l.columns - 12) / 3);
  l.harness_rows = std::clamp(d.harnesses, 1, most_harnesses);
  l.treadle_columns = std::clamp(treadle_count(d), 1, most_treadles);
  // The grids stand for the draft, not the window: the tie-up and the
  // treadling just right of the last thread, the frame just under the last
  // pick. A draft larger than its part of the window fills it and scrolls.
  l.thread_columns = std::clamp(d.threads(), 1, l.columns - 14 - l.treadle_columns);
  l.pick_rows =
      std::clamp((d.pick_count() + 1) / 2, 1, status_row_of(l.rows) - 1 - l.drawdown_top());
  return l;
}

std::string status_text(const draft::Draft& d, const Cursor& c) {
  std::string s = d.threads() == 0 ? "NO THREADS" : count_of(c.thread + 1, d.threads(), "THREAD");
  s += "  " + (d.pick_count() == 0 ? std::string("NO PICKS")
                                   : count_of(c.pick + 1, d.pick_count(), "PICK"));
  s += "  " + count_of(c.harness + 1, d.harnesses, "HARNESS");
  s += "  " +
       (d.liftplan() ? std::string("LIFTPLAN") : count_of(c.treadle + 1, d.treadles, "TREADLE"));
  return s;
}

std::string float_text(const Floats& f, int limit) {
  auto n = [](int v) { return std::to_string(v); };
  return "LONGEST FLOAT: FACE WARP " + n(f.warp) + ", WEFT " + n(f.weft) + "; BACK WARP " +
         n(f.back_warp) + ", WEFT " + n(f.back_weft) + " (LIMIT " + n(limit) + ")";
}

int float_mark(int colour) {
  switch (colour) {
    case 4:
    case 5:
    case 12:
    case 13:
      return 14;
    default:
      return 12;
  }
}

Rgb float_mark(Rgb yarn) {
  static const Rgb yellow = palette_rgb(14), red = palette_rgb(12);
  // Red and magenta by their hue; salmon, coral and their like by being as
  // near to the mark's red as a hue apart (the redmean distance, squared).
  long mean = (yarn.r + red.r) / 2, dr = yarn.r - red.r, dg = yarn.g - red.g, db = yarn.b - red.b;
  long near = ((512 + mean) * dr * dr >> 8) + 4 * dg * dg + ((767 - mean) * db * db >> 8);
  bool reddish = (yarn.r > 150 && yarn.g < 120) || near < 160 * 160;
  return reddish ? yellow : red;
}

void View::colours(const draft::Draft& d, bool sixteen, const std::optional<Damage>& hint) {
  bool same_counts = threads_ == d.threads() && picks_ == d.pick_count() &&
                     warp_yarns_.size() == d.warp_colours.size() &&
                     weft_yarns_.size() == d.weft_colours.size();
  bool same = same_counts;
  if (same && hint && !hint->all) {
    // Only the threads and picks the change touched can have new colours.
    auto follow = [&](const std::vector<int>& touched, std::vector<draft::Rgb>& kept,
                      const std::vector<draft::Rgb>& now, bool warp) {
      for (int i : touched) {
        if (i < 0 || static_cast<std::size_t>(i) >= now.size() || kept[i] == now[i]) continue;
        draft::Rgb before = kept[i];
        kept[i] = now[i];
        warp ? order_.warp_changed(d, i, before) : order_.weft_changed(d, i, before);
        same = false;
      }
    };
    follow(hint->threads, warp_yarns_, d.warp_colours, true);
    follow(hint->picks, weft_yarns_, d.weft_colours, false);
  } else if (same) {
    same = warp_yarns_ == d.warp_colours && weft_yarns_ == d.weft_colours;
  }
  colours_changed_ = !same;
  if (!same) {
    if (!same_counts || !hint || hint->all) {
      warp_yarns_ = d.warp_colours;
      weft_yarns_ = d.weft_colours;
      order_.take(d);
    }
    threads_ = d.threads();
    picks_ = d.pick_count();
    sixteen_made_ = false;
    // All one colour (or none): shown as a white warp and a blue weft.
    const std::vector<draft::Rgb>& used = order_.in_order();
    plain_ = used.size() <= 1 || (d.warp_colours.empty() && d.weft_colours.empty());
    std::vector<draft::Rgb> numbered;
    if (!plain_)
      numbered.assign(used.begin(), used.begin() + std::min<std::size_t>(used.size(), 9));
    numbers_changed_ = numbered != numbered_;
    numbered_ = std::move(numbered);
  } else {
    numbers_changed_ = false;
  }
  // The display colours of a screen of sixteen, worked out only for one.
  if (sixteen && !sixteen_made_) {
    colours_ = thread_colours(d);
    sixteen_made_ = true;
  }
}

void View::clamp(const draft::Draft& d) {
  auto within = [](int first, int count, int shown) {
    return std::clamp(first, 0, std::max(0, count - shown));
  };
  at_.thread = within(at_.thread, d.threads(), layout_.thread_columns);
  at_.harness = within(at_.harness, d.harnesses, std::max(layout_.harness_rows, 1));
  at_.column = within(at_.column, treadle_count(d), std::max(layout_.treadle_columns, 1));
  // Picks go two to a row: the first shown is always an odd pick (from 0, even).
  int last_first = std::max(0, d.pick_count() - layout_.picks_shown() + 1) / 2 * 2;
  at_.pick = std::clamp(at_.pick / 2 * 2, 0, last_first);
}

void View::follow_cursor(const Scene& s) {
  const Cursor& c = s.cursor;
  at_.thread = follow(at_.thread, c.thread, layout_.thread_columns);
  at_.harness = follow(at_.harness, c.harness, std::max(layout_.harness_rows, 1));
  at_.column = follow(at_.column, s.draft.liftplan() ? c.harness : c.treadle,
                      std::max(layout_.treadle_columns, 1));
  at_.pick = follow(at_.pick, c.pick, layout_.picks_shown()) / 2 * 2;
  if (c.pick >= at_.pick + layout_.picks_shown()) at_.pick += 2;
}

void View::scroll_picks(int picks, const draft::Draft& d) {
  at_.pick += picks;
  clamp(d);
}

void View::page(const Cursor& before, const Cursor& after, const draft::Draft& d) {
  at_.thread += after.thread - before.thread;
  at_.pick += (after.pick - before.pick) / 2 * 2;
  at_.harness += after.harness - before.harness;
  at_.column += d.liftplan() ? after.harness - before.harness : after.treadle - before.treadle;
  clamp(d);
}

std::vector<Row> View::cells(const Scene& s, int columns, int rows, bool follow_it) {
  build(s, columns, rows, follow_it);
  return shown_;
}

void View::build(const Scene& s, int columns, int rows, bool follow_it) {
  const draft::Draft& d = s.draft;
  layout_ = layout_for(d, columns, rows, s.view == ViewKind::cloth);
  if (follow_it) follow_cursor(s);
  clamp(d);
  std::optional<Damage> hint;
  hint.swap(hint_);
  colours(d, !s.true_colour, hint);
  Made now{&d,           d.threads(), d.pick_count(), d.harnesses,   d.treadles,
           d.liftplan(), s.cursor,    s.view,         s.true_colour, plain_,
           layout_,      at_,         s.float_limit,  s.counter};
  // The same screen laid out for the same draft: only what the change
  // touched (in sixteen colours a yarn's new colour may change the others').
  bool same = made_ && hint && !hint->all && made_->same_but_cursor(now) &&
              (!colours_changed_ || s.true_colour) &&
              shown_.size() == static_cast<std::size_t>(float_row_of(layout_.rows)) &&
              !shown_.empty() && shown_[0].size() == static_cast<std::size_t>(layout_.columns);
  dirty_.clear();
  dirty_all_ = !(same && build_changed(s, *hint));
  if (dirty_all_) build_all(s);
  made_ = now;
}

bool View::build_changed(const Scene& s, const Damage& damage) {
  const draft::Draft& d = s.draft;
  const Layout& l = layout_;
  std::vector<std::pair<int, int>>& marks = changed_marks_;
  marks.clear();
  if (s.counter && (!marked_ || !marks_.follow(*s.counter, damage.floats, marks))) return false;
  Shown n = shown(d);
  // Threads: the warp colour, the threading, the drawdown's column.
  std::vector<int>& columns = changed_columns_;
  columns.clear();
  for (int t : damage.threads)
    if (t >= at_.thread && t - at_.thread < n.threads) columns.push_back(t - at_.thread);
  std::sort(columns.begin(), columns.end());
  columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
  for (int i : columns) thread_again(s, i);
  // Picks: their treadling (or liftplan), weft colours and drawdown rows,
  // and the picks pressing a treadle whose ties changed.
  std::vector<int>& rows = changed_rows_;
  rows.clear();
  for (int p : damage.picks)
    if (p >= at_.pick && p - at_.pick < static_cast<int>(sheds_.size()))
      rows.push_back((p - at_.pick) / 2);
  if (damage.tieup != 0 && !d.liftplan())
    for (std::size_t k = 0; k < sheds_.size(); ++k)
      if (d.picks[at_.pick + k] & damage.tieup) rows.push_back(static_cast<int>(k) / 2);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (int r : rows) {
    for (int p = at_.pick + 2 * r; p < at_.pick + 2 * r + 2 && p < d.pick_count(); ++p)
      sheds_[p - at_.pick] = draft::raised(d, p);
    picks_again(s, r);
  }
  // A colour new or gone may number the others anew.
  if (numbers_changed_ && !l.cloth) {
    for (int i = 0; i < n.threads; ++i) rebuild(l.warp_row(), l.thread_left() + i, warp_cell(s, i));
    for (int r = 0; 2 * r < static_cast<int>(sheds_.size()); ++r) weft_cells(s, r);
  }
  if (!l.cloth && !d.liftplan())
    for (draft::Mask m = damage.tieup; m != 0; m &= m - 1) {
      int j = std::countr_zero(m) - at_.column;
      if (j >= 0 && j < n.columns) treadle_again(s, j);
    }
  // The cells of the crossings whose mark changed, each once, but for
  // those of the columns and rows made again already.
  for (auto& [p, t] : marks) {
    p = (p - at_.pick) / 2;
    t -= at_.thread;
  }
  std::sort(marks.begin(), marks.end());
  marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
  for (auto [r, i] : marks)
    if (!std::binary_search(rows.begin(), rows.end(), r) &&
        !std::binary_search(columns.begin(), columns.end(), i))
      rebuild(l.drawdown_top() + r, l.thread_left() + i, drawdown_cell(s, r, i));
  if (!l.cloth) {
    cursor_cells(s, made_->cursor);
    cursor_cells(s, s.cursor);
  }
  text_rows(s);
  return true;
}

void View::rebuild(int row, int column, const volan::Cell& cell) {
  shown_[row - 1][column - 1] = cell;
  dirty_.push_back({row - 1, column - 1, column});
}

View::Shown View::shown(const draft::Draft& d) const {
  const Layout& l = layout_;
  return {std::max(0, std::min(l.thread_columns, d.threads() - at_.thread)),
          std::max(0, std::min(l.treadle_columns, treadle_count(d) - at_.column)),
          std::max(0, std::min(l.harness_rows, d.harnesses - at_.harness))};
}

Rgb View::warp_rgb(const Scene& s, int t) const {
  if (!s.true_colour) return palette_rgb(colours_.warp[t]);
  if (plain_ || t >= static_cast<int>(s.draft.warp_colours.size()))
    return palette_rgb(plain_warp_colour);
  return rgb_of(s.draft.warp_colours[t]);
}

Rgb View::weft_rgb(const Scene& s, int p) const {
  if (!s.true_colour) return palette_rgb(colours_.weft[p]);
  if (plain_ || p >= static_cast<int>(s.draft.weft_colours.size()))
    return palette_rgb(plain_weft_colour);
  return rgb_of(s.draft.weft_colours[p]);
}

// A yarn's cell bearing its colour's number: the digit that gives the
// colour, a dot for a colour past the ninth, in black or white on the colour
// it is shown in. A thread or pick without a colour of its own has the
// file's default.
volan::Cell View::numbered_cell(Rgb shown, draft::Rgb yarn) const {
  std::uint8_t ch = ' ';
  if (!numbered_.empty()) {
    auto at = std::find(numbered_.begin(), numbered_.end(), yarn);
    ch = at == numbered_.end() ? dot : static_cast<std::uint8_t>('1' + (at - numbered_.begin()));
  }
  return {ch, contrast(shown), shown};
}

volan::Cell View::warp_cell(const Scene& s, int i) const {
  int t = at_.thread + i;
  const std::vector<draft::Rgb>& given = s.draft.warp_colours;
  return numbered_cell(warp_rgb(s, t),
                       t < static_cast<int>(given.size()) ? given[t] : draft::default_warp_colour);
}

volan::Cell View::weft_number_cell(const Scene& s, int p) const {
  if (p >= s.draft.pick_count()) return {' ', text, black};
  const std::vector<draft::Rgb>& given = s.draft.weft_colours;
  return numbered_cell(weft_rgb(s, p),
                       p < static_cast<int>(given.size()) ? given[p] : draft::default_weft_colour);
}

// The weft colours' cell of drawdown row r, and the two picks' numbers.
void View::weft_cells(const Scene& s, int r) {
  const Layout& l = layout_;
  int p = at_.pick + 2 * r, row = l.drawdown_top() + r;
  rebuild(row, l.weft_column(),
          halves(weft_rgb(s, p), p + 1 < s.draft.pick_count() ? weft_rgb(s, p + 1) : black));
  rebuild(row, l.weft_numbers(), weft_number_cell(s, p));
  rebuild(row, l.weft_numbers() + 1, weft_number_cell(s, p + 1));
}

volan::Cell View::threading_cell(const Scene& s, int hr, int i) const {
  int h = at_.harness + hr, t = at_.thread + i;
  const Cursor& c = s.cursor;
  return square(has(s.draft.threading[t], h),
                c.grid == Grid::threading && t == c.thread && h == c.harness);
}

volan::Cell View::tieup_cell(const Scene& s, int hr, int j) const {
  int h = at_.harness + hr, k = at_.column + j;
  const Cursor& c = s.cursor;
  const draft::Draft& d = s.draft;
  return square(k < static_cast<int>(d.tieup.size()) && has(d.tieup[k], h),
                c.grid == Grid::tieup && k == c.treadle && h == c.harness);
}

volan::Cell View::treadling_cell(const Scene& s, int r, int j) const {
  const draft::Draft& d = s.draft;
  const Cursor& c = s.cursor;
  int p = at_.pick + 2 * r, k = at_.column + j;
  bool cursor_here = c.grid == Grid::treadling && (d.liftplan() ? c.harness : c.treadle) == k;
  Rgb top = half(has(d.picks[p], k), cursor_here && p == c.pick);
  Rgb bottom =
      p + 1 < d.pick_count() ? half(has(d.picks[p + 1], k), cursor_here && p + 1 == c.pick) : black;
  return halves(top, bottom);
}

// Each crossing in its yarn's colour (or the structure's), in the mark's
// where it lies in a float past the limit.
volan::Cell View::drawdown_cell(const Scene& s, int r, int i) const {
  const draft::Draft& d = s.draft;
  int p = at_.pick + 2 * r, t = at_.thread + i;
  auto crossing = [&](int pick) {
    bool warp = (d.threading[t] & sheds_[pick - at_.pick]) != 0;
    Rgb colour = s.view == ViewKind::structure ? (warp ? structure_warp : structure_weft)
                                               : (warp ? warp_rgb(s, t) : weft_rgb(s, pick));
    if (!marked_ || !marks_.marked(pick, t)) return colour;
    if (s.true_colour) return float_mark(colour);
    return palette_rgb(float_mark(palette_index(colour) < 0 ? 0 : palette_index(colour)));
  };
  return halves(crossing(p), p + 1 < d.pick_count() ? crossing(p + 1) : black);
}

void View::thread_again(const Scene& s, int i) {
  const Layout& l = layout_;
  Shown n = shown(s.draft);
  if (!l.cloth) {
    rebuild(l.warp_row(), l.thread_left() + i, warp_cell(s, i));
    for (int hr = 0; hr < n.harnesses; ++hr)
      rebuild(l.threading_bottom() - hr, l.thread_left() + i, threading_cell(s, hr, i));
  }
  for (int r = 0; 2 * r < static_cast<int>(sheds_.size()); ++r)
    rebuild(l.drawdown_top() + r, l.thread_left() + i, drawdown_cell(s, r, i));
}

void View::picks_again(const Scene& s, int r) {
  const Layout& l = layout_;
  Shown n = shown(s.draft);
  Row& row = shown_[l.drawdown_top() + r - 1];
  for (int i = 0; i < n.threads; ++i) row[l.thread_left() - 1 + i] = drawdown_cell(s, r, i);
  dirty_.push_back(
      {l.drawdown_top() + r - 1, l.thread_left() - 1, l.thread_left() - 1 + n.threads});
  if (l.cloth) return;
  for (int j = 0; j < n.columns; ++j)
    rebuild(l.drawdown_top() + r, l.treadle_left() + j, treadling_cell(s, r, j));
  weft_cells(s, r);
}

void View::treadle_again(const Scene& s, int j) {
  const Layout& l = layout_;
  Shown n = shown(s.draft);
  for (int hr = 0; hr < n.harnesses; ++hr)
    rebuild(l.threading_bottom() - hr, l.treadle_left() + j, tieup_cell(s, hr, j));
}

void View::cursor_cells(const Scene& s, const Cursor& at) {
  const draft::Draft& d = s.draft;
  const Cursor& c = s.cursor;
  const Layout& l = layout_;
  Shown n = shown(d);
  int cursor_column = (d.liftplan() ? c.harness : c.treadle) - at_.column;
  int at_column = (d.liftplan() ? at.harness : at.treadle) - at_.column;
  int i = at.thread - at_.thread;
  bool thread_shown = i >= 0 && i < n.threads;
  bool column_shown = at_column >= 0 && at_column < n.columns;
  // The arrows over the thread and the treadle.
  if (thread_shown)
    rebuild(l.frame_top(), l.thread_left() + i,
            frame_cell(s, at.thread == c.thread ? thread_arrow(c) : ' '));
  if (column_shown)
    rebuild(l.frame_top(), l.treadle_left() + at_column,
            frame_cell(s, at_column == cursor_column ? down_arrow : ' '));
  // The harness's row: its marks, its threading and tie-up cells.
  int hr = at.harness - at_.harness;
  if (hr >= 0 && hr < n.harnesses) {
    int row = l.threading_bottom() - hr;
    bool on = at.harness == c.harness;
    rebuild(row, l.left_marks(), frame_cell(s, on ? left_arrow : ' '));
    rebuild(row, l.right_marks(), frame_cell(s, on && !d.liftplan() ? left_arrow : ' '));
    if (thread_shown) rebuild(row, l.thread_left() + i, threading_cell(s, hr, i));
    if (column_shown && !d.liftplan())
      rebuild(row, l.treadle_left() + at_column, tieup_cell(s, hr, at_column));
  }
  // The pick's row: its marks, its treadling cell.
  if (at.pick >= at_.pick && at.pick < at_.pick + l.picks_shown() && at.pick < d.pick_count()) {
    int r = (at.pick - at_.pick) / 2, row = l.drawdown_top() + r;
    int p = at_.pick + 2 * r;
    volan::Cell m = frame_cell(s);
    if (c.pick == p || c.pick == p + 1) {
      m = frame_cell(s, c.pick == p ? upper_half : lower_half);
      m.fg = mark;
    }
    rebuild(row, l.left_marks(), m);
    bool weft_mark = c.grid == Grid::weft_colours && (c.pick == p || c.pick == p + 1);
    rebuild(row, l.right_marks(), weft_mark ? frame_cell(s, right_arrow) : m);
    if (column_shown) rebuild(row, l.treadle_left() + at_column, treadling_cell(s, r, at_column));
  }
}

void View::text_rows(const Scene& s) {
  const draft::Draft& d = s.draft;
  const Layout& l = layout_;
  // The status row, with the title where there is room; the floats.
  std::string status = status_text(d, s.cursor);
  if (!d.title.empty() && static_cast<int>(status.size()) + 4 < l.columns) {
    std::string title = utf8_text_cp437(d.title);  // the draft's UTF-8 in the screen's letters
    status += "  " + title.substr(0, l.columns - status.size() - 2);
  }
  for (int r : {status_row_of(l.rows), float_row_of(l.rows)}) {
    std::fill(shown_[r - 1].begin(), shown_[r - 1].end(), volan::Cell{' ', text, black});
    dirty_.push_back({r - 1, 0, l.columns});
  }
  put_text(shown_[status_row_of(l.rows) - 1], 1, status);
  bool over = s.floats.longest() > s.float_limit;
  put_text(shown_[float_row_of(l.rows) - 1], 1, float_text(s.floats, s.float_limit),
           over ? palette_rgb(12) : text);
}

void View::build_all(const Scene& s) {
  const draft::Draft& d = s.draft;
  const Cursor& c = s.cursor;
  bool cloth_view = s.view == ViewKind::cloth;
  const Layout& l = layout_;
  std::vector<Row>& out = shown_;
  out.assign(float_row_of(l.rows), Row(l.columns, volan::Cell{' ', text, black}));
  auto row_at = [&](int r) -> Row& { return out[r - 1]; };
  Shown n = shown(d);
  int cursor_column = (d.liftplan() ? c.harness : c.treadle) - at_.column;

  if (!cloth_view) {
    // The ruler: thread numbers every ten, each ending over its thread;
    // each treadle's (or liftplan harness's) last digit over the tie-up.
    Row& ruler = row_at(l.ruler_row());
    for (int i = 0; i < n.threads; ++i) {
      int number = at_.thread + i + 1;
      if (number % 10 != 0) continue;
      std::string digits = std::to_string(number);
      put_text(ruler, l.thread_left() + i + 1 - static_cast<int>(digits.size()), digits);
    }
    for (int i = 0; i < n.columns; ++i)
      ruler[l.treadle_left() - 1 + i] = {static_cast<std::uint8_t>('0' + (at_.column + i + 1) % 10),
                                         text, black};
    // The warp colours, the frame around the grids with the marks in it.
    Row& warp = row_at(l.warp_row());
    for (int i = 0; i < n.threads; ++i) warp[l.thread_left() - 1 + i] = warp_cell(s, i);
    auto frame_row = [&](int r) {
      for (int col = 3; col <= l.right_marks(); ++col) row_at(r)[col - 1] = frame_cell(s);
    };
    frame_row(l.frame_top());
    frame_row(l.threading_bottom() + 1);
    frame_row(l.drawdown_bottom() + 1);
    for (int r = l.frame_top(); r <= l.drawdown_bottom() + 1; ++r) {
      row_at(r)[2] = frame_cell(s);
      row_at(r)[l.left_marks() - 1] = frame_cell(s);
      row_at(r)[l.right_marks() - 1] = frame_cell(s);
    }
    if (c.thread >= at_.thread && c.thread - at_.thread < n.threads)
      row_at(l.frame_top())[l.thread_left() - 1 + c.thread - at_.thread] =
          frame_cell(s, thread_arrow(c));
    if (cursor_column >= 0 && cursor_column < n.columns)
      row_at(l.frame_top())[l.treadle_left() - 1 + cursor_column] = frame_cell(s, down_arrow);

    // The threading and the tie-up, harness 1 at the bottom, each row's
    // harness number at its left.
    for (int hr = 0; hr < n.harnesses; ++hr) {
      int h = at_.harness + hr;
      Row& row = row_at(l.threading_bottom() - hr);
      std::string number = std::to_string(h + 1);
      put_text(row, 3 - static_cast<int>(number.size()), number);
      for (int i = 0; i < n.threads; ++i) row[l.thread_left() - 1 + i] = threading_cell(s, hr, i);
      if (!d.liftplan())
        for (int j = 0; j < n.columns; ++j) row[l.treadle_left() - 1 + j] = tieup_cell(s, hr, j);
      if (h == c.harness) {
        row[l.left_marks() - 1] = frame_cell(s, left_arrow);
        if (!d.liftplan()) row[l.right_marks() - 1] = frame_cell(s, left_arrow);
      }
    }
  }

  // The drawdown (and beside it the treadling, the weft colours and the
  // pick numbers), two picks to a row.
  int picks = std::max(0, std::min(l.picks_shown(), d.pick_count() - at_.pick));
  sheds_.resize(picks);
  for (int k = 0; k < picks; ++k) sheds_[k] = draft::raised(d, at_.pick + k);
  marked_ = s.counter != nullptr;
  if (marked_) marks_.find(*s.counter, at_.pick, picks, at_.thread, n.threads, s.float_limit);
  for (int r = 0; 2 * r < picks; ++r) {
    Row& row = row_at(l.drawdown_top() + r);
    int p = at_.pick + 2 * r;  // the pick in the upper half
    bool lower = p + 1 < d.pick_count();
    for (int i = 0; i < n.threads; ++i) row[l.thread_left() - 1 + i] = drawdown_cell(s, r, i);
    if (cloth_view) continue;
    for (int j = 0; j < n.columns; ++j) row[l.treadle_left() - 1 + j] = treadling_cell(s, r, j);
    // The weft colours, and beside them the two picks' colour numbers.
    row[l.weft_column() - 1] = halves(weft_rgb(s, p), lower ? weft_rgb(s, p + 1) : black);
    row[l.weft_numbers() - 1] = weft_number_cell(s, p);
    row[l.weft_numbers()] = weft_number_cell(s, p + 1);
    if (c.pick == p || c.pick == p + 1) {
      volan::Cell m = frame_cell(s, c.pick == p ? upper_half : lower_half);
      m.fg = mark;
      row[l.left_marks() - 1] = m;
      row[l.right_marks() - 1] = m;
    }
    // A pick number every ten (the lower pick of a row, as picks shown
    // begin at an odd one).
    if (lower && (p + 2) % 10 == 0) put_text(row, l.pick_numbers(), std::to_string(p + 2));
  }
  // The weft colours' cursor: the mark beside the column points at it.
  if (!cloth_view && c.grid == Grid::weft_colours && c.pick >= at_.pick &&
      c.pick < at_.pick + l.picks_shown()) {
    Row& row = row_at(l.drawdown_top() + (c.pick - at_.pick) / 2);
    row[l.right_marks() - 1] = frame_cell(s, right_arrow);
  }
  text_rows(s);
}

void View::draw(Console& con, const Scene& s, bool follow_it) {
  const CellScreen* screen = con.cell_screen();
  if (!screen) return;
  build(s, screen->columns(), screen->rows(), follow_it);
  const std::vector<Row>& wanted = shown_;
  int rows = static_cast<int>(wanted.size());
  // A row written by anyone since the last draw is compared whole; the
  // others only where the build changed them.
  bool known = !dirty_all_ && stamps_.size() == wanted.size() && screen->rows() > rows &&
               screen->columns() == layout_.columns && screen->lineage() == lineage_;
  std::vector<Span>& spans = spans_;
  spans.clear();
  for (int r = 0; r < rows; ++r)
    if (!known || screen->row_version(r) != stamps_[static_cast<std::size_t>(r)])
      spans.push_back({r, 0, static_cast<int>(wanted[r].size())});
  if (known) {
    // Row by row, those that meet or touch taken as one.
    spans.insert(spans.end(), dirty_.begin(), dirty_.end());
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
      return a.row != b.row ? a.row < b.row : a.first < b.first;
    });
    std::size_t kept = 0;
    for (const Span& span : spans)
      if (kept > 0 && spans[kept - 1].row == span.row && span.first <= spans[kept - 1].last)
        spans[kept - 1].last = std::max(spans[kept - 1].last, span.last);
      else
        spans[kept++] = span;
    spans.resize(kept);
  }
  for (const Span& span : spans) {
    int r = span.row;
    const Row& want = wanted[r];
    const volan::Cell* have = screen->row_cells(r);
    int c = span.first, n = std::min(span.last, static_cast<int>(want.size()));
    while (c < n) {
      if (have[c] == want[c]) {
        ++c;
        continue;
      }
      // A run of changed cells.
      int start = c;
      while (c < n && !(have[c] == want[c])) ++c;
      con.print_cells(r + 1, start + 1, std::span(want).subspan(start, c - start));
    }
  }
  screen = con.cell_screen();
  lineage_ = screen->lineage();
  stamps_.resize(wanted.size());
  for (int r = 0; r < rows; ++r) stamps_[static_cast<std::size_t>(r)] = screen->row_version(r);
  // The console's cursor on the cursor's cell, hidden: the cell shows it.
  const Layout& l = layout_;
  int row = 1, column = 1;
  const Cursor& c = s.cursor;
  if (!l.cloth) switch (c.grid) {
      case Grid::threading:
        row = l.threading_bottom() - (c.harness - at_.harness);
        column = l.thread_left() + c.thread - at_.thread;
        break;
      case Grid::tieup:
        row = l.threading_bottom() - (c.harness - at_.harness);
        column = l.treadle_left() + c.treadle - at_.column;
        break;
      case Grid::treadling:
        row = l.drawdown_top() + (c.pick - at_.pick) / 2;
        column = l.treadle_left() + (s.draft.liftplan() ? c.harness : c.treadle) - at_.column;
        break;
      case Grid::warp_colours:
        row = l.warp_row();
        column = l.thread_left() + c.thread - at_.thread;
        break;
      case Grid::weft_colours:
        row = l.drawdown_top() + (c.pick - at_.pick) / 2;
        column = l.weft_column();
        break;
    }
  con.set_color(7, 0);
  con.locate(std::clamp(row, 1, float_row_of(l.rows)), std::clamp(column, 1, l.columns), 0);
}

std::optional<Cursor> View::place_at(int row, int column, const draft::Draft& d, Cursor c) const {
  const Layout& l = layout_;
  if (l.cloth) return std::nullopt;
  int thread = at_.thread + column - l.thread_left();
  int k = at_.column + column - l.treadle_left();
  int harness = at_.harness + l.threading_bottom() - row;
  int pick = at_.pick + 2 * (row - l.drawdown_top());
  bool in_threads = column >= l.thread_left() && column < l.thread_left() + l.thread_columns &&
                    thread < d.threads();
  bool in_columns = column >= l.treadle_left() && column < l.treadle_left() + l.treadle_columns &&
                    k < treadle_count(d);
  bool in_harnesses =
      row >= l.threading_top() && row <= l.threading_bottom() && harness < d.harnesses;
  bool in_picks = row >= l.drawdown_top() && row <= l.drawdown_bottom() && pick < d.pick_count();
  if (row == l.warp_row() && in_threads) {
    c.grid = Grid::warp_colours;
    c.thread = thread;
  } else if (in_harnesses && in_threads) {
    c.grid = Grid::threading;
    c.thread = thread;
    c.harness = harness;
  } else if (in_harnesses && in_columns && !d.liftplan()) {
    c.grid = Grid::tieup;
    c.treadle = k;
    c.harness = harness;
  } else if (in_picks && (in_columns || column == l.weft_column())) {
    // A cell holds two picks: the press takes the cursor's pick when it is
    // one of them, the upper one otherwise.
    c.grid = in_columns ? Grid::treadling : Grid::weft_colours;
    if (c.pick != pick + 1) c.pick = pick;
    if (in_columns) (d.liftplan() ? c.harness : c.treadle) = k;
  } else if (in_picks && (column == l.weft_numbers() || column == l.weft_numbers() + 1) &&
             pick + column - l.weft_numbers() < d.pick_count()) {
    // A pick's colour number: that pick's weft colour.
    c.grid = Grid::weft_colours;
    c.pick = pick + column - l.weft_numbers();
  } else {
    return std::nullopt;
  }
  return c;
}

}  // namespace volan::editor
