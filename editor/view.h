// The draft editor's screen: the draft drawn as weavers draw it on the
// 80 x 25 screen, through the console's operations only.
//
//   row 1        warp colours (a cell per thread), and a mark over the
//                cursor's thread and treadle
//   rows 2-      the threading, a row per harness, harness 1 on the bottom
//                row; the tie-up at its right, a column per treadle
//   then to 21   the drawdown in half blocks, two picks to a row, pick 1 on
//                top; the treadling at its right (a column per treadle, or
//                per harness for a liftplan); the weft colours in column 80
//   row 22       the cursor's thread, pick, harness and treadle, the counts
//   row 23       the longest floats, bright red past the weaver's limit
//   rows 24, 25  the editor's questions and messages
//
// Grids larger than their part of the screen scroll with the cursor. Each
// draw weaves only the crossings on the screen and writes only the cells
// that differ from what the screen shows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "draft/draft.h"
#include "editor/colours.h"
#include "editor/floats.h"
#include "editor/model.h"

namespace volan::editor {

inline constexpr int status_row = 22;
inline constexpr int float_row = 23;
inline constexpr int question_row = 24;
inline constexpr int message_row = 25;
inline constexpr int most_harness_rows = 12;
inline constexpr int most_treadle_columns = 16;
// Mode-control value of the editor's screen: 80 columns, no blinking, so that
// a background (the lower half of a half block) has all sixteen colours.
inline constexpr std::uint8_t editor_display_mode = 0x09;

enum class ViewKind { colour, structure };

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
};

// Where the parts of the screen are for a draft of given counts.
struct Layout {
  int harness_rows = 1;     // threading rows shown
  int treadle_columns = 1;  // tie-up and treadling columns shown
  int thread_columns = 1;   // threads shown
  int pick_rows = 1;        // drawdown rows shown (two picks each)

  int threading_bottom() const { return 1 + harness_rows; }  // the row of the lowest harness shown
  int drawdown_top() const { return 2 + harness_rows; }
  int left_marks() const { return thread_columns + 1; }  // column between threading and tie-up
  int treadle_left() const { return thread_columns + 2; }
  int right_marks() const { return 79; }
  int weft_column() const { return 80; }
  int picks_shown() const { return 2 * pick_rows; }
  friend bool operator==(const Layout&, const Layout&) = default;
};
Layout layout_for(const draft::Draft& draft);

// The first thread, pick, harness and treadle (or liftplan harness) shown, from 0.
struct Offsets {
  int thread = 0, pick = 0, harness = 0, column = 0;
  friend bool operator==(const Offsets&, const Offsets&) = default;
};

// One screen cell: the character and its attribute (background << 4 | foreground).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};
using Row = std::array<Cell, 80>;

// "THREAD 12 OF 400  PICK 3 OF 300  HARNESS 2 OF 8  TREADLE 4 OF 10"
std::string status_text(const draft::Draft& draft, const Cursor& cursor);
// "LONGEST FLOAT: FACE WARP 3, WEFT 7; BACK WARP 7, WEFT 3 (LIMIT 7)"
std::string float_text(const Floats& floats, int limit);
// The colour a crossing in a float longer than the limit is shown in, over
// the colour of its yarn: bright red, or yellow on a red or magenta yarn.
int float_mark(int colour);

class View {
 public:
  // Brings rows 1 to 23 to show the scene, writing only the cells that
  // differ from what the screen holds, and leaves the console's cursor on the
  // cursor's cell, hidden (the cell itself shows it). `follow`: the grids
  // scroll so that the cursor is on the screen.
  void draw(Console& con, const Scene& scene, bool follow = true);
  // The cells of rows 1 to 23 the scene asks for (row 1 first), as `draw`
  // would make them.
  std::vector<Row> cells(const Scene& scene, bool follow = true);

  // The grid cell a screen cell (row and column from 1) shows, with the rest
  // of `cursor` kept; none off the grids or beyond the draft.
  std::optional<Cursor> place_at(int row, int column, const draft::Draft& draft,
                                 Cursor cursor) const;
  // What the last change touched (the model's damage): until the next
  // draw, the yarn colours are looked at again only for those threads and
  // picks. Without it every draw compares them all.
  void note(const Damage& damage) { hint_ = damage; }
  // The wheel: the picks shown move on (positive) or back by `picks`,
  // within the draft.
  void scroll_picks(int picks, const draft::Draft& draft);

  const Layout& layout() const { return layout_; }
  const Offsets& offsets() const { return at_; }

 private:
  void follow_cursor(const Scene& scene);
  void clamp(const draft::Draft& draft);
  const ThreadColours& colours(const draft::Draft& draft);

  Layout layout_{};
  Offsets at_{};
  // The colours shown, kept for the yarns they were worked out for.
  std::vector<draft::Rgb> warp_yarns_, weft_yarns_;
  int threads_ = -1, picks_ = -1;
  ThreadColours colours_;
  std::optional<Damage> hint_;
};

}  // namespace volan::editor
