// The draft editor's screen: the draft drawn as weavers draw it on the cell
// screen, as large as the window, through the console's operations only.
//
//   row 1        thread numbers every ten over the threading, each
//                treadle's last digit over the tie-up
//   row 2        the warp colours, a cell per thread, each bearing its
//                colour's number
//   row 3        a frame in mid grey, an arrow over the cursor's thread (up
//                at its colour in the warp colours) and treadle
//   rows 4-      the threading, a row per harness (its number at the left),
//                harness 1 on the bottom row; the tie-up at its right
//   a frame row, then the drawdown in half blocks, two picks to a row, pick
//                1 on top; the treadling at its right (a column per treadle,
//                or per harness for a liftplan), the weft colours, the
//                colour numbers of the row's two picks, and pick numbers
//                every ten; a frame row under it
//   row R-3      the cursor's thread, pick, harness and treadle, the counts,
//                the title
//   row R-2      the longest floats, bright red past the weaver's limit
//   rows R-1, R  the editor's questions and messages
//
// Grids are framed in mid grey (dark grey on a screen of sixteen, whose
// nearest to mid grey is the grids' paper) so that a black or white yarn
// shows against the screen. A yarn's colour number is the digit that gives it (the
// draft's colours in order of use, 1 to 9; a dot for a colour past the
// ninth, which only E gives), in black or white on the yarn's colour; a
// draft shown as a white warp and a blue weft (no colours, or one for all)
// shows none. The cloth view is the drawdown alone over the window. The
// grids are as wide and as tall as the draft, so that a small draft's
// tie-up and treadling stand beside its last thread; grids larger than
// their part of the screen fill it and scroll with the cursor. Each draw
// weaves only the crossings on the screen and writes only the cells that
// differ from what the screen shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/screen/cells.h"
#include "draft/draft.h"
#include "editor/colours.h"
#include "editor/floats.h"
#include "editor/model.h"

namespace volan::editor {

// The rows under the draft, from the window's rows.
inline int status_row_of(int rows) { return rows - 3; }
inline int float_row_of(int rows) { return rows - 2; }
inline int question_row_of(int rows) { return rows - 1; }
inline int message_row_of(int rows) { return rows; }

// The views V steps through.
enum class ViewKind { colour, structure, cloth };

// Everything the view shows.
struct Scene {
  const draft::Draft& draft;
  Cursor cursor;
  ViewKind view = ViewKind::colour;
  Floats floats;  // the longest floats of the whole cloth
  int float_limit = 7;
  bool unsaved = false;
  // Where the floats longer than the limit lie, marked on the cloth; none:
  // no marks.
  const FloatCounter* counter = nullptr;
  // Yarns in their own RGB; otherwise in distinct display colours, for a
  // screen of sixteen.
  bool true_colour = true;
};

// Where the parts of the screen are for a draft of given counts in a window.
struct Layout {
  int columns = 80, rows = 25;  // the window
  bool cloth = false;           // the drawdown alone
  int harness_rows = 1;         // threading rows shown
  int treadle_columns = 1;      // tie-up and treadling columns shown
  int thread_columns = 1;       // threads shown
  int pick_rows = 1;            // drawdown rows shown (two picks each)

  int ruler_row() const { return 1; }
  int warp_row() const { return 2; }
  int frame_top() const { return 3; }
  int threading_top() const { return 4; }
  int threading_bottom() const { return 3 + harness_rows; }  // the lowest harness shown
  int drawdown_top() const { return cloth ? 1 : 5 + harness_rows; }
  int drawdown_bottom() const { return drawdown_top() + pick_rows - 1; }
  int thread_left() const { return cloth ? 1 : 4; }                  // the first thread's column
  int left_marks() const { return thread_left() + thread_columns; }  // frame, marks
  int treadle_left() const { return left_marks() + 1; }
  int right_marks() const { return treadle_left() + treadle_columns; }
  int weft_column() const { return right_marks() + 1; }
  int weft_numbers() const { return weft_column() + 1; }  // the upper pick's, the lower's
  int pick_numbers() const { return weft_column() + 4; }  // five columns
  int picks_shown() const { return 2 * pick_rows; }
  friend bool operator==(const Layout&, const Layout&) = default;
};
Layout layout_for(const draft::Draft& draft, int columns, int rows, bool cloth = false);

// The first thread, pick, harness and treadle (or liftplan harness) shown, from 0.
struct Offsets {
  int thread = 0, pick = 0, harness = 0, column = 0;
  friend bool operator==(const Offsets&, const Offsets&) = default;
};

using Row = std::vector<volan::Cell>;

// The frame's mid grey, and the grids' colours.
inline constexpr Rgb frame_grey{128, 128, 128};

// "THREAD 12 OF 400  PICK 3 OF 300  HARNESS 2 OF 8  TREADLE 4 OF 10"
std::string status_text(const draft::Draft& draft, const Cursor& cursor);
// "LONGEST FLOAT: FACE WARP 3, WEFT 7; BACK WARP 7, WEFT 3 (LIMIT 7)"
std::string float_text(const Floats& floats, int limit);
// The colour a crossing in a float longer than the limit is shown in, over
// the colour of its yarn: bright red, or yellow on a red or magenta yarn or
// one near the mark's red (salmon, coral).
int float_mark(int colour);
Rgb float_mark(Rgb yarn);

class View {
 public:
  // Brings the rows above the questions to show the scene, writing only the
  // cells that differ from what the cell screen holds, and leaves the
  // console's cursor on the cursor's cell, hidden (the cell itself shows
  // it). `follow`: the grids scroll so that the cursor is on the screen.
  void draw(Console& con, const Scene& scene, bool follow = true);
  // The cells of rows 1 to the float row for a window of that size, row 1
  // first, as `draw` would make them.
  std::vector<Row> cells(const Scene& scene, int columns, int rows, bool follow = true);

  // The grid cell a screen cell (row and column from 1) shows, with the rest
  // of `cursor` kept; none off the grids or beyond the draft.
  std::optional<Cursor> place_at(int row, int column, const draft::Draft& draft,
                                 Cursor cursor) const;
  // What the last change touched (the model's damage, its floats those of
  // the scene's counter): the next draw makes again only the cells it
  // touched, and looks at the yarn colours again only for those threads
  // and picks. Without it the next draw makes every cell.
  void note(const Damage& damage) { hint_ = damage; }
  // The wheel: the picks shown move on (positive) or back by `picks`,
  // within the draft.
  void scroll_picks(int picks, const draft::Draft& draft);
  // A screenful on or back: the grids shown move as far as the cursor moved
  // from `before` to `after`, within the draft, so that the next screenful
  // shows with the cursor in its place on the screen.
  void page(const Cursor& before, const Cursor& after, const draft::Draft& draft);

  const Layout& layout() const { return layout_; }
  const Offsets& offsets() const { return at_; }

 private:
  // Brings shown_ to the scene, marking in dirty_ the cells that may have
  // changed: with the last change noted and the same screen laid out, only
  // the cells of the threads, picks and treadles it touched, the crossings
  // whose long-float mark changed, the cursor's marks and the rows under
  // the draft; everything otherwise.
  void build(const Scene& scene, int columns, int rows, bool follow);
  void build_all(const Scene& scene);
  // Only what `damage` touched made again; false (nothing made) when that
  // cannot be told.
  bool build_changed(const Scene& scene, const Damage& damage);
  // The cells whose look depends on cursor `at` (its marks, its grid cell),
  // made again for the scene's cursor.
  void cursor_cells(const Scene& scene, const Cursor& at);
  void rebuild(int row, int column, const volan::Cell& cell);
  // The grids' cells, by their place among those shown (from 0): harness
  // row hr (0 the lowest shown), thread column i, treadle column j, drawdown
  // row r (two picks).
  struct Shown {
    int threads, columns, harnesses;  // of the grids' parts, those the draft fills
  };
  Shown shown(const draft::Draft& draft) const;
  Rgb warp_rgb(const Scene& scene, int thread) const;
  Rgb weft_rgb(const Scene& scene, int pick) const;
  volan::Cell numbered_cell(Rgb shown, draft::Rgb yarn) const;
  volan::Cell warp_cell(const Scene& scene, int i) const;
  volan::Cell weft_number_cell(const Scene& scene, int pick) const;
  void weft_cells(const Scene& scene, int r);
  volan::Cell threading_cell(const Scene& scene, int hr, int i) const;
  volan::Cell tieup_cell(const Scene& scene, int hr, int j) const;
  volan::Cell treadling_cell(const Scene& scene, int r, int j) const;
  volan::Cell drawdown_cell(const Scene& scene, int r, int i) const;
  // Thread column i, drawdown row r or treadle column j made again.
  void thread_again(const Scene& scene, int i);
  void picks_again(const Scene& scene, int r);
  void treadle_again(const Scene& scene, int j);
  void text_rows(const Scene& scene);
  void follow_cursor(const Scene& scene);
  void clamp(const draft::Draft& draft);
  // The yarns' colours looked at again (only those of the threads and
  // picks `hint` noted, where a change was noted), and the display colours
  // of a screen of `sixteen` worked out where they may have changed.
  void colours(const draft::Draft& draft, bool sixteen, const std::optional<Damage>& hint);

  Layout layout_{};
  Offsets at_{};
  // The colours shown, kept for the yarns they were worked out for.
  std::vector<draft::Rgb> warp_yarns_, weft_yarns_;
  int threads_ = -1, picks_ = -1;
  YarnOrder order_;
  ThreadColours colours_;
  bool sixteen_made_ = false;         // colours_ for the yarns kept
  bool colours_changed_ = true;       // by the last look
  bool plain_ = true;                 // no colours, or all alike: a white warp, a blue weft
  std::vector<draft::Rgb> numbered_;  // the colours 1 to 9 give, none when plain
  bool numbers_changed_ = true;       // by the last look
  std::optional<Damage> hint_;
  // The raised harnesses of the picks shown, and which of their crossings
  // are in floats past the limit.
  std::vector<draft::Mask> sheds_;
  LongFloatMarks marks_;
  bool marked_ = false;  // marks_ found for the scene's counter
  // What the last build made, and what it was made for.
  std::vector<Row> shown_;
  struct Span {
    int row, first, last;  // from 0, `last` past the end
  };
  std::vector<Span> dirty_;
  // draw's and build_changed's, kept for their room.
  std::vector<Span> spans_;
  std::vector<std::pair<int, int>> changed_marks_;
  std::vector<int> changed_rows_, changed_columns_;
  bool dirty_all_ = true;
  struct Made {
    const draft::Draft* draft = nullptr;
    int threads = -1, picks = -1, harnesses = -1, treadles = -1;
    bool liftplan = false;
    Cursor cursor;
    ViewKind view = ViewKind::colour;
    bool true_colour = true;
    bool plain = true;
    Layout layout;
    Offsets offsets;
    int float_limit = 7;
    const FloatCounter* counter = nullptr;
    bool same_but_cursor(Made o) const {
      o.cursor = cursor;
      return draft == o.draft && threads == o.threads && picks == o.picks &&
             harnesses == o.harnesses && treadles == o.treadles && liftplan == o.liftplan &&
             view == o.view && true_colour == o.true_colour && plain == o.plain &&
             layout == o.layout && offsets == o.offsets && float_limit == o.float_limit &&
             counter == o.counter;
    }
  };
  std::optional<Made> made_;
  // The screen the last draw left, and its rows' versions then.
  std::uint64_t lineage_ = 0;
  std::vector<std::uint64_t> stamps_;
};

}  // namespace volan::editor
