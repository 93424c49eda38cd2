// The cell screen: a screen as large as the window, each cell a code page
// 437 character with a 24-bit foreground and background, for the suite's own
// full-screen programs (the colour text memory stays as it is for the
// others). Knows nothing of terminals. Its size is bounded: every size given
// is brought within min_cell_size..max_cell_size, and every cell reached is
// checked against the size.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "console/screen/screen.h"

namespace volan {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// The display's sixteen colours (0 to 15; any other number is taken modulo 16).
Rgb palette_rgb(int colour);
// The nearest of the sixteen by squared distance; a tie goes to the lower number.
int nearest_palette(Rgb rgb);
// The colour's number when it is exactly one of the sixteen, else -1.
int palette_index(Rgb rgb);

// How many colours a front end shows the cell screen in: the sixteen, the
// nearest of 256, or every 24-bit colour as it is.
enum class ColourDepth { sixteen, indexed, direct };

struct CellSize {
  int columns = 80, rows = 25;
  bool operator==(const CellSize&) const = default;
};
inline constexpr CellSize min_cell_size{80, 25};
inline constexpr CellSize max_cell_size{512, 256};
// The size within the bounds (a dimension below the least is raised to it,
// one above the most lowered to it).
CellSize bounded(CellSize size);

struct Cell {
  std::uint8_t ch = blank;  // code page 437
  Rgb fg{170, 170, 170};    // palette colour 7 on 0
  Rgb bg{};
  bool operator==(const Cell&) const = default;
};

class CellScreen;

// Told just before the cell screen scrolls, while its top row is still there.
class CellScrollListener {
 public:
  virtual void before_scroll(const CellScreen& screen) = 0;

 protected:
  ~CellScrollListener() = default;
};

class CellScreen {
 public:
  CellScreen() : CellScreen(min_cell_size) {}
  explicit CellScreen(CellSize size);
  // A copy is a screen of its own (lineage()), with the same cells.
  CellScreen(const CellScreen& other);
  CellScreen& operator=(const CellScreen& other);

  int columns() const { return size_.columns; }
  int rows() const { return size_.rows; }
  CellSize size() const { return size_; }
  // The cell of row r, column c (from 0); std::out_of_range off the screen.
  const Cell& at(int r, int c) const;
  Cell& at(int r, int c);
  // Row r's cells, columns() of them; std::out_of_range for a row off the screen.
  const Cell* row_cells(int r) const;
  // Every cell, row after row.
  std::span<const Cell> all_cells() const { return cells_; }
  // Row r's cells set from `cells`, columns() of them.
  void set_row(int r, const Cell* cells);

  // Which screen this is (every screen made or assigned has its own
  // number), how many changes it has had, and the change that last touched
  // row r: whoever copied or drew it at one version need look again only at
  // the rows changed since.
  std::uint64_t lineage() const { return lineage_; }
  std::uint64_t version() const { return version_; }
  std::uint64_t row_version(int r) const;

  // Blanks every cell in the current colours, the cursor at the top-left.
  void clear();
  // A new size (bounded): the cells are blank in the current colours, the
  // cursor at the top-left; with `keep`, the cells of the old size that are
  // within the new one stay, and so does the cursor, brought onto the screen.
  // Where fewer rows would leave the cursor's row off the screen, the rows
  // from it to the bottom keep their place counted from the bottom (a line
  // being typed on the bottom rows stays in sight), the rows above them
  // their place from the top.
  void resize(CellSize size, bool keep = false);
  void set_cursor(int r, int c);
  // Writes one character at the cursor in the current colours and moves on,
  // to the next row past the last column (scrolling at the bottom).
  void put(std::uint8_t ch);
  void newline();
  void scroll();
  void back();  // the cursor back over the character before it (Backspace)
  // Blanks one cell in the current colours, leaving the cursor where it is.
  void erase(int r, int c);

  // Row r as text (code page 437 bytes), trailing blanks dropped.
  std::string row_text(int r) const;

  // The cursor, from 0, always on the screen (set_cursor keeps it there).
  int row() const { return row_; }
  int column() const { return column_; }
  // Set when the last column has just been written: the next character
  // goes to the next row (as on the colour text screen).
  bool pending_wrap() const { return pending_wrap_; }
  bool cursor_shown = true;
  Rgb fg{170, 170, 170}, bg{};  // the current colours
  // How often the screen has scrolled and has been cleared (a resize clears
  // it), for the front ends following what moved.
  std::uint64_t scrolls = 0;
  std::uint64_t clears = 0;
  CellScrollListener* listener = nullptr;

  bool operator==(const CellScreen& o) const {
    return size_ == o.size_ && cells_ == o.cells_ && row_ == o.row_ && column_ == o.column_ &&
           cursor_shown == o.cursor_shown;
  }

 private:
  void touch(int r) { row_versions_[static_cast<std::size_t>(r)] = ++version_; }
  void touch_all();

  CellSize size_;
  std::vector<Cell> cells_;
  std::uint64_t lineage_;
  std::uint64_t version_ = 0;
  std::vector<std::uint64_t> row_versions_;
  int row_ = 0, column_ = 0;
  bool pending_wrap_ = false;
};

// The cell screen folded into the colour text memory, for a front end that
// draws no cells: its top-left 80 x 25 cells, each colour the nearest of the
// sixteen (blinking off, so the background has all sixteen), the cursor
// kept within them.
Screen folded_screen(const CellScreen& cells);

}  // namespace volan
