#include "console/screen/cells.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "console/screen/layout.h"

namespace volan {

Rgb palette_rgb(int colour) {
  std::uint32_t c = palette[static_cast<unsigned>(colour) & 15];
  return {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
          static_cast<std::uint8_t>(c)};
}

int nearest_palette(Rgb rgb) {
  int best = 0;
  long best_d = -1;
  for (int i = 0; i < 16; ++i) {
    Rgb p = palette_rgb(i);
    long dr = rgb.r - p.r, dg = rgb.g - p.g, db = rgb.b - p.b;
    long d = dr * dr + dg * dg + db * db;
    if (best_d < 0 || d < best_d) best = i, best_d = d;
  }
  return best;
}

int palette_index(Rgb rgb) {
  for (int i = 0; i < 16; ++i)
    if (palette_rgb(i) == rgb) return i;
  return -1;
}

CellSize bounded(CellSize size) {
  return {std::clamp(size.columns, min_cell_size.columns, max_cell_size.columns),
          std::clamp(size.rows, min_cell_size.rows, max_cell_size.rows)};
}

namespace {
std::uint64_t new_lineage() {
  static std::atomic<std::uint64_t> made{0};
  return ++made;
}
}  // namespace

CellScreen::CellScreen(CellSize size) : lineage_(new_lineage()) { resize(size); }

CellScreen::CellScreen(const CellScreen& o)
    : cursor_shown(o.cursor_shown),
      fg(o.fg),
      bg(o.bg),
      scrolls(o.scrolls),
      clears(o.clears),
      listener(o.listener),
      size_(o.size_),
      cells_(o.cells_),
      lineage_(new_lineage()),
      version_(o.version_),
      row_versions_(o.row_versions_),
      row_(o.row_),
      column_(o.column_),
      pending_wrap_(o.pending_wrap_) {}

CellScreen& CellScreen::operator=(const CellScreen& o) {
  if (this == &o) return *this;
  cursor_shown = o.cursor_shown;
  fg = o.fg;
  bg = o.bg;
  scrolls = o.scrolls;
  clears = o.clears;
  listener = o.listener;
  size_ = o.size_;
  cells_ = o.cells_;
  lineage_ = new_lineage();
  version_ = o.version_;
  row_versions_ = o.row_versions_;
  row_ = o.row_;
  column_ = o.column_;
  pending_wrap_ = o.pending_wrap_;
  return *this;
}

const Cell& CellScreen::at(int r, int c) const {
  if (r < 0 || r >= size_.rows || c < 0 || c >= size_.columns)
    throw std::out_of_range("cell off the screen");
  return cells_[static_cast<std::size_t>(r) * size_.columns + c];
}

Cell& CellScreen::at(int r, int c) {
  const Cell& cell = static_cast<const CellScreen&>(*this).at(r, c);
  touch(r);
  return const_cast<Cell&>(cell);
}

std::uint64_t CellScreen::row_version(int r) const {
  if (r < 0 || r >= size_.rows) throw std::out_of_range("row off the screen");
  return row_versions_[static_cast<std::size_t>(r)];
}

void CellScreen::set_row(int r, const Cell* cells) {
  Cell* row = &at(r, 0);
  std::copy(cells, cells + size_.columns, row);
}

void CellScreen::touch_all() {
  ++version_;
  std::fill(row_versions_.begin(), row_versions_.end(), version_);
}

const Cell* CellScreen::row_cells(int r) const { return &at(r, 0); }

void CellScreen::clear() {
  std::fill(cells_.begin(), cells_.end(), Cell{blank, fg, bg});
  touch_all();
  set_cursor(0, 0);
  ++clears;
}

void CellScreen::resize(CellSize size, bool keep) {
  CellSize now = bounded(size);
  std::vector<Cell> cells(static_cast<std::size_t>(now.columns) * now.rows, Cell{blank, fg, bg});
  // The rows from the cursor's down move up by `lift` where the cursor's
  // row would be cut off, as far from the bottom as they were (or from the
  // top row, when that is farther than the new screen reaches); those above
  // stay, as far as they fit over them.
  int lift = keep && row_ >= now.rows ? row_ - std::max(0, now.rows - (size_.rows - row_)) : 0;
  if (keep) {
    for (int r = 0; r < size_.rows; ++r) {
      int to = r >= row_ ? r - lift : r;
      if (to >= now.rows || (lift > 0 && r < row_ && to >= row_ - lift)) continue;
      for (int c = 0; c < std::min(now.columns, size_.columns); ++c)
        cells[static_cast<std::size_t>(to) * now.columns + c] = at(r, c);
    }
  }
  size_ = now;
  cells_ = std::move(cells);
  row_versions_.assign(static_cast<std::size_t>(now.rows), 0);
  touch_all();
  if (keep) {
    bool wrap = pending_wrap_;
    row_ -= lift;
    set_cursor(row_, column_);
    pending_wrap_ = wrap && column_ == size_.columns - 1;
  } else {
    set_cursor(0, 0);
  }
  ++clears;
}

void CellScreen::set_cursor(int r, int c) {
  row_ = std::clamp(r, 0, size_.rows - 1);
  column_ = std::clamp(c, 0, size_.columns - 1);
  pending_wrap_ = false;
}

void CellScreen::put(std::uint8_t ch) {
  if (pending_wrap_) newline();
  at(row_, column_) = {ch, fg, bg};
  if (column_ == size_.columns - 1)
    pending_wrap_ = true;
  else
    ++column_;
}

void CellScreen::newline() {
  pending_wrap_ = false;
  column_ = 0;
  if (row_ == size_.rows - 1)
    scroll();
  else
    ++row_;
}

void CellScreen::scroll() {
  if (listener) listener->before_scroll(*this);
  std::size_t row_cells = static_cast<std::size_t>(size_.columns);
  std::copy(cells_.begin() + static_cast<std::ptrdiff_t>(row_cells), cells_.end(), cells_.begin());
  std::fill(cells_.end() - static_cast<std::ptrdiff_t>(row_cells), cells_.end(),
            Cell{blank, fg, bg});
  touch_all();
  ++scrolls;
}

void CellScreen::back() {
  if (pending_wrap_) {
    pending_wrap_ = false;
  } else if (column_ > 0) {
    --column_;
  } else if (row_ > 0) {
    --row_;
    column_ = size_.columns - 1;
  }
}

void CellScreen::erase(int r, int c) { at(r, c) = {blank, fg, bg}; }

std::string CellScreen::row_text(int r) const {
  const Cell* cells = row_cells(r);
  std::string s;
  for (int c = 0; c < size_.columns; ++c) s.push_back(static_cast<char>(cells[c].ch));
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

Screen folded_screen(const CellScreen& cells) {
  Screen s;
  s.width = 80;
  s.blinking = false;
  for (int r = 0; r < screen_rows; ++r) {
    const Cell* row = cells.row_cells(r);
    for (int c = 0; c < 80; ++c) {
      int at = Screen::offset(80, r, c);
      s.memory[at] = row[c].ch;
      s.memory[at + 1] =
          static_cast<std::uint8_t>(nearest_palette(row[c].bg) << 4 | nearest_palette(row[c].fg));
    }
  }
  s.set_cursor(cells.row(), cells.column());
  s.pending_wrap = cells.pending_wrap() && cells.column() == 79;
  s.cursor_shown = cells.cursor_shown && cells.row() < screen_rows && cells.column() < 80;
  s.attribute =
      static_cast<std::uint8_t>(nearest_palette(cells.bg) << 4 | nearest_palette(cells.fg));
  s.scrolls = cells.scrolls;
  s.clears = cells.clears;
  return s;
}

}  // namespace volan
