#include "editor/view.h"

#include <algorithm>

#include "console/screen/layout.h"

namespace volan::editor {

namespace {

constexpr std::uint8_t dot = 250;         // an empty cell of a grid
constexpr std::uint8_t block = 219;       // a filled one
constexpr std::uint8_t upper_half = 223;  // foreground above, background below
constexpr std::uint8_t lower_half = 220;  // foreground below, background above
constexpr std::uint8_t down_arrow = 31;   // over the cursor's thread and treadle
constexpr std::uint8_t left_arrow = 17;   // beside the cursor's harness
constexpr std::uint8_t right_arrow = 16;

// The colours of the grids, as on squared paper.
constexpr int paper = 7, ink = 0, faint = 8;
constexpr int cursor_paper = 14, cursor_ink = 12;  // the cursor's cell
constexpr int mark = 15;                           // the marks beside the grids
constexpr int structure_warp = 0, structure_weft = 15;

std::uint8_t attr(int fg, int bg) { return static_cast<std::uint8_t>(bg << 4 | fg); }
bool has(draft::Mask m, int n) { return n < 64 && (m >> n & 1) != 0; }

// Black on a light colour, white on a dark one.
int contrast(int colour) {
  std::uint32_t c = palette[colour];
  int light = (c >> 16 & 0xFF) * 3 + (c >> 8 & 0xFF) * 6 + (c & 0xFF);
  return light > 128 * 10 ? 0 : 15;
}

int treadle_count(const draft::Draft& d) { return d.liftplan() ? d.harnesses : d.treadles; }

// A cell of the threading or the tie-up.
Cell square(bool filled, bool cursor) {
  if (cursor)
    return filled ? Cell{block, attr(cursor_ink, paper)} : Cell{dot, attr(ink, cursor_paper)};
  return filled ? Cell{block, attr(ink, paper)} : Cell{dot, attr(faint, paper)};
}

// The colour of a half cell of the treadling.
int half(bool filled, bool cursor) {
  if (cursor) return filled ? cursor_ink : cursor_paper;
  return filled ? ink : paper;
}

// A half-block cell: `top` above, `bottom` below.
Cell halves(int top, int bottom) { return {upper_half, attr(top, bottom)}; }

std::string count_of(int n, int of, const char* what) {
  return std::string(what) + " " + std::to_string(n) + " OF " + std::to_string(of);
}

void put_text(Row& row, int column, const std::string& text, std::uint8_t a) {
  for (std::size_t i = 0; i < text.size() && column + i <= 80; ++i)
    row[column - 1 + i] = {static_cast<std::uint8_t>(text[i]), a};
}

// The first shown so that `at` is among the `shown` from it.
int follow(int first, int at, int shown) {
  if (at < first) return at;
  if (at >= first + shown) return at - shown + 1;
  return first;
}

}  // namespace

Layout layout_for(const draft::Draft& d) {
  Layout l;
  l.harness_rows = std::clamp(d.harnesses, 1, most_harness_rows);
  l.treadle_columns = std::clamp(treadle_count(d), 1, most_treadle_columns);
  l.thread_columns = 80 - 3 - l.treadle_columns;
  l.pick_rows = status_row - l.drawdown_top();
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

const ThreadColours& View::colours(const draft::Draft& d) {
  std::optional<Damage> hint;
  hint.swap(hint_);
  bool same_counts = threads_ == d.threads() && picks_ == d.pick_count() &&
                     warp_yarns_.size() == d.warp_colours.size() &&
                     weft_yarns_.size() == d.weft_colours.size();
  bool same = same_counts;
  if (same && hint && !hint->all) {
    // Only the threads and picks the change touched can have new colours.
    auto unchanged = [](const std::vector<int>& touched, const std::vector<draft::Rgb>& kept,
                        const std::vector<draft::Rgb>& now) {
      return std::all_of(touched.begin(), touched.end(), [&](int i) {
        return i < 0 || static_cast<std::size_t>(i) >= now.size() || kept[i] == now[i];
      });
    };
    same = unchanged(hint->threads, warp_yarns_, d.warp_colours) &&
           unchanged(hint->picks, weft_yarns_, d.weft_colours);
  } else if (same) {
    same = warp_yarns_ == d.warp_colours && weft_yarns_ == d.weft_colours;
  }
  if (!same) {
    colours_ = thread_colours(d);
    warp_yarns_ = d.warp_colours;
    weft_yarns_ = d.weft_colours;
    threads_ = d.threads();
    picks_ = d.pick_count();
  }
  return colours_;
}

void View::clamp(const draft::Draft& d) {
  auto within = [](int first, int count, int shown) {
    return std::clamp(first, 0, std::max(0, count - shown));
  };
  at_.thread = within(at_.thread, d.threads(), layout_.thread_columns);
  at_.harness = within(at_.harness, d.harnesses, layout_.harness_rows);
  at_.column = within(at_.column, treadle_count(d), layout_.treadle_columns);
  // Picks go two to a row: the first shown is always an odd pick (from 0, even).
  int last_first = std::max(0, d.pick_count() - layout_.picks_shown() + 1) / 2 * 2;
  at_.pick = std::clamp(at_.pick / 2 * 2, 0, last_first);
}

void View::follow_cursor(const Scene& s) {
  const Cursor& c = s.cursor;
  at_.thread = follow(at_.thread, c.thread, layout_.thread_columns);
  at_.harness = follow(at_.harness, c.harness, layout_.harness_rows);
  at_.column =
      follow(at_.column, s.draft.liftplan() ? c.harness : c.treadle, layout_.treadle_columns);
  at_.pick = follow(at_.pick, c.pick, layout_.picks_shown()) / 2 * 2;
  if (c.pick >= at_.pick + layout_.picks_shown()) at_.pick += 2;
}

void View::scroll_picks(int picks, const draft::Draft& d) {
  layout_ = layout_for(d);
  at_.pick += picks;
  clamp(d);
}

std::vector<Row> View::cells(const Scene& s, bool follow_it) {
  const draft::Draft& d = s.draft;
  const Cursor& c = s.cursor;
  layout_ = layout_for(d);
  if (follow_it) follow_cursor(s);
  clamp(d);
  const Layout& l = layout_;
  const ThreadColours& yarn = colours(d);
  std::vector<Row> rows(float_row);  // rows 1 to 23

  int threads = std::min(l.thread_columns, d.threads() - at_.thread);
  int columns = std::min(l.treadle_columns, treadle_count(d) - at_.column);
  int harnesses = std::min(l.harness_rows, d.harnesses - at_.harness);
  int cursor_column = (d.liftplan() ? c.harness : c.treadle) - at_.column;

  // Row 1: the warp colours, the cursor's thread and treadle (or liftplan
  // harness) marked.
  for (int i = 0; i < threads; ++i) {
    int t = at_.thread + i, colour = yarn.warp[t];
    rows[0][i] = t == c.thread ? Cell{down_arrow, attr(contrast(colour), colour)}
                               : Cell{' ', attr(colour, colour)};
  }
  if (cursor_column >= 0 && cursor_column < columns)
    rows[0][l.treadle_left() - 1 + cursor_column] = {down_arrow, attr(mark, 0)};

  // The threading and the tie-up, harness 1 at the bottom.
  for (int r = 0; r < harnesses; ++r) {
    int h = at_.harness + r;
    Row& row = rows[l.threading_bottom() - 1 - r];
    for (int i = 0; i < threads; ++i) {
      int t = at_.thread + i;
      row[i] = square(has(d.threading[t], h),
                      c.grid == Grid::threading && t == c.thread && h == c.harness);
    }
    if (!d.liftplan())
      for (int i = 0; i < columns; ++i) {
        int k = at_.column + i;
        row[l.treadle_left() - 1 + i] =
            square(k < static_cast<int>(d.tieup.size()) && has(d.tieup[k], h),
                   c.grid == Grid::tieup && k == c.treadle && h == c.harness);
      }
    if (h == c.harness) {
      row[l.left_marks() - 1] = {left_arrow, attr(mark, 0)};
      if (!d.liftplan()) row[l.right_marks() - 1] = {left_arrow, attr(mark, 0)};
    }
  }

  // The drawdown, the treadling and the weft colours, two picks to a row.
  draft::Drawdown cloth = draft::weave(d, at_.pick, l.picks_shown(), at_.thread, l.thread_columns);
  std::vector<std::uint8_t> long_floats;
  if (s.counter)
    long_floats = s.counter->long_crossings(at_.pick, l.picks_shown(), at_.thread, l.thread_columns,
                                            s.float_limit);
  for (int r = 0; r < l.pick_rows; ++r) {
    Row& row = rows[l.drawdown_top() - 1 + r];
    int p = at_.pick + 2 * r;  // the pick in the upper half
    if (p >= d.pick_count()) break;
    bool lower = p + 1 < d.pick_count();
    auto crossing = [&](int pick, int t) {
      bool warp = cloth.warp_on_top(pick - at_.pick, t - at_.thread);
      int colour = s.view == ViewKind::structure ? (warp ? structure_warp : structure_weft)
                                                 : (warp ? yarn.warp[t] : yarn.weft[pick]);
      std::size_t at = static_cast<std::size_t>(pick - at_.pick) * cloth.threads + (t - at_.thread);
      return at < long_floats.size() && long_floats[at] ? float_mark(colour) : colour;
    };
    for (int i = 0; i < threads; ++i) {
      int t = at_.thread + i;
      row[i] = halves(crossing(p, t), lower ? crossing(p + 1, t) : 0);
    }
    bool picked = c.grid == Grid::treadling;
    for (int i = 0; i < columns; ++i) {
      int k = at_.column + i;
      int top = half(has(d.picks[p], k), picked && p == c.pick && k == cursor_column + at_.column);
      int bottom = lower ? half(has(d.picks[p + 1], k),
                                picked && p + 1 == c.pick && k == cursor_column + at_.column)
                         : 0;
      row[l.treadle_left() - 1 + i] = halves(top, bottom);
    }
    row[l.weft_column() - 1] = halves(yarn.weft[p], lower ? yarn.weft[p + 1] : 0);
    if (c.pick == p || c.pick == p + 1) {
      Cell m{c.pick == p ? upper_half : lower_half, attr(mark, 0)};
      row[l.left_marks() - 1] = m;
      row[l.right_marks() - 1] = m;
    }
  }
  // The weft colours' cursor: the marks beside the column point at it.
  if (c.grid == Grid::weft_colours && c.pick >= at_.pick && c.pick < at_.pick + l.picks_shown()) {
    Row& row = rows[l.drawdown_top() - 1 + (c.pick - at_.pick) / 2];
    row[l.right_marks() - 1] = {right_arrow, attr(mark, 0)};
  }

  put_text(rows[status_row - 1], 1, status_text(d, c), attr(7, 0));
  bool over = s.floats.longest() > s.float_limit;
  put_text(rows[float_row - 1], 1, float_text(s.floats, s.float_limit),
           over ? attr(12, 0) : attr(7, 0));
  return rows;
}

void View::draw(Console& con, const Scene& s, bool follow_it) {
  std::vector<Row> wanted = cells(s, follow_it);
  for (int r = 0; r < float_row; ++r) {
    int c = 0;
    while (c < 80) {
      auto shown = [&](int col) {
        int at = 2 * (80 * r + col);
        return Cell{con.peek_byte(color_memory_segment, at),
                    con.peek_byte(color_memory_segment, at + 1)};
      };
      if (shown(c) == wanted[r][c]) {
        ++c;
        continue;
      }
      // A run of changed cells in one attribute.
      std::uint8_t a = wanted[r][c].attr;
      std::string text;
      int start = c;
      while (c < 80 && wanted[r][c].attr == a && !(shown(c) == wanted[r][c]))
        text.push_back(static_cast<char>(wanted[r][c++].ch));
      con.locate(r + 1, start + 1);
      con.set_color(a & 15, a >> 4);
      con.print_items({text, semi});
    }
  }
  // The console's cursor on the cursor's cell, hidden: the cell shows it.
  const Layout& l = layout_;
  int row = 1, column = 1;
  const Cursor& c = s.cursor;
  switch (c.grid) {
    case Grid::threading:
      row = l.threading_bottom() - (c.harness - at_.harness);
      column = 1 + c.thread - at_.thread;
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
      column = 1 + c.thread - at_.thread;
      break;
    case Grid::weft_colours:
      row = l.drawdown_top() + (c.pick - at_.pick) / 2;
      column = l.weft_column();
      break;
  }
  con.set_color(7, 0);
  con.locate(std::clamp(row, 1, float_row), std::clamp(column, 1, 80), 0);
}

std::optional<Cursor> View::place_at(int row, int column, const draft::Draft& d, Cursor c) const {
  const Layout& l = layout_;
  int thread = at_.thread + column - 1;
  int k = at_.column + column - l.treadle_left();
  int harness = at_.harness + l.threading_bottom() - row;
  int pick = at_.pick + 2 * (row - l.drawdown_top());
  bool in_threads = column <= l.thread_columns && thread < d.threads();
  bool in_columns = column >= l.treadle_left() && column < l.treadle_left() + l.treadle_columns &&
                    k < treadle_count(d);
  bool in_harnesses = row >= 2 && row <= l.threading_bottom() && harness < d.harnesses;
  bool in_picks =
      row >= l.drawdown_top() && row < l.drawdown_top() + l.pick_rows && pick < d.pick_count();
  if (row == 1 && in_threads) {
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
  } else {
    return std::nullopt;
  }
  return c;
}

}  // namespace volan::editor
