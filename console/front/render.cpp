#include "console/front/render.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <type_traits>

#include "console/front/sgr.h"
#include "console/screen/cp437.h"

namespace volan {

namespace {

constexpr Renderer::Colour indexed_kind = 1u << 24, direct_kind = 2u << 24;

bool is_blank(std::uint8_t ch) { return ch == blank || ch == 0 || ch == 255; }

void append_number(std::string& out, int n) {
  char digits[12];
  auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

std::size_t digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : 4; }

// CSI n final, the count left out where it is 1.
void relative(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) append_number(out, n);
  out += final;
}
std::size_t relative_size(int n) { return 3 + (n == 1 ? 0 : digits(n)); }

void append_colour(std::string& out, Renderer::Colour c, bool background) {
  if (c < 16) {
    append_number(out, sgr_code(static_cast<int>(c), background));
  } else if ((c & 0xFF000000) == indexed_kind) {
    out += background ? "48;5;" : "38;5;";
    append_number(out, static_cast<int>(c & 0xFF));
  } else {
    out += background ? "48;2;" : "38;2;";
    append_number(out, static_cast<int>(c >> 16 & 0xFF));
    out += ';';
    append_number(out, static_cast<int>(c >> 8 & 0xFF));
    out += ';';
    append_number(out, static_cast<int>(c & 0xFF));
  }
}

}  // namespace

Renderer::Renderer(ColourDepth depth) : depth_(depth) {}

Renderer::Colour Renderer::colour_of(Rgb rgb) {
  std::uint32_t key = std::uint32_t{rgb.r} << 16 | std::uint32_t{rgb.g} << 8 | rgb.b;
  if (depth_ == ColourDepth::direct) {
    return direct_kind | key;
  }
  if (cache_.empty()) cache_.resize(4096);
  Cached& slot = cache_[(key * 2654435761u) >> 20 & 4095];
  if (slot.key == key) return slot.colour;
  Colour c;
  if (depth_ == ColourDepth::sixteen) {
    c = static_cast<Colour>(nearest_palette(rgb));
  } else if (int own = palette_index(rgb); own >= 0) {
    c = static_cast<Colour>(own);
  } else {
    c = indexed_kind | static_cast<Colour>(nearest_256(rgb));
  }
  slot = {key, c};
  return c;
}

void Renderer::lay_out_text_row(const CellRow& row, TermCell* out) const {
  for (const LaidOutCell& cell : row) {
    if (is_blank(cell.ch))
      *out++ = {cell.ch, false, any, cell.style.bg};
    else
      *out++ = {cell.ch, cell.style.blink, cell.style.fg, cell.style.bg};
  }
}

Renderer::TermCell Renderer::term_cell(const Cell& cell) {
  return {cell.ch, false, is_blank(cell.ch) ? any : colour_of(cell.fg), colour_of(cell.bg)};
}

void Renderer::lay_out_cells_row(const CellScreen& cells, int r, TermCell* out) {
  const Cell* row = cells.row_cells(r);
  for (int c = 0; c < cells.columns(); ++c) out[c] = term_cell(row[c]);
}

void Renderer::assume_shown(const Screen& screen) {
  CellGrid grid = lay_out(screen);
  last_.columns = terminal_columns;
  last_.rows = screen_rows;
  last_.cells.resize(static_cast<std::size_t>(terminal_columns) * screen_rows);
  for (int r = 0; r < screen_rows; ++r)
    lay_out_text_row(grid[r], last_.cells.data() + static_cast<std::size_t>(r) * terminal_columns);
  valid_ = true;
  style_known_ = false;
  cur_row_ = cur_col_ = -1;
  cursor_shown_ = -1;
  drawn_lineage_ = 0;
}

void Renderer::assume_shown(const CellScreen& cells) {
  last_.columns = cells.columns();
  last_.rows = cells.rows();
  last_.cells.resize(static_cast<std::size_t>(last_.columns) * last_.rows);
  for (int r = 0; r < cells.rows(); ++r)
    lay_out_cells_row(cells, r, last_.cells.data() + static_cast<std::size_t>(r) * last_.columns);
  drawn_cells_.assign(cells.all_cells().begin(), cells.all_cells().end());
  valid_ = true;
  style_known_ = false;
  cur_row_ = cur_col_ = -1;
  cursor_shown_ = -1;
  drawn_lineage_ = cells.lineage();
  drawn_version_ = cells.version();
}

std::string Renderer::frame(const Screen& screen) {
  return frame(lay_out(screen), screen.row, screen.width == 80 ? screen.column : 2 * screen.column,
               screen.cursor_shown);
}

std::string Renderer::frame(const CellGrid& now, int row, int column, bool cursor_shown) {
  drawn_lineage_ = 0;
  return emit(
      terminal_columns, screen_rows, [](int) { return true; },
      [&](int r, TermCell* out) {
        lay_out_text_row(now[r], out);
        return Columns{0, terminal_columns};
      },
      row, column, cursor_shown);
}

// The same cell screen drawn again: only the rows it changed since, and in
// each only the cells that differ from those drawn.
std::string Renderer::frame(const CellScreen& cells) {
  bool same = valid_ && drawn_lineage_ == cells.lineage() && last_.columns == cells.columns() &&
              last_.rows == cells.rows() && drawn_cells_.size() == cells.all_cells().size();
  if (!same) drawn_cells_.resize(cells.all_cells().size());
  std::uint64_t since = drawn_version_;
  std::string out = emit(
      cells.columns(), cells.rows(), [&](int r) { return !same || cells.row_version(r) > since; },
      [&](int r, TermCell* out) { return lay_out_changed(cells, r, same, out); }, cells.row(),
      cells.column(), cells.cursor_shown);
  drawn_lineage_ = cells.lineage();
  drawn_version_ = cells.version();
  return out;
}

namespace {

// Cells are compared byte by byte: every byte of one is its value.
static_assert(std::has_unique_object_representations_v<Cell>);

// The first cell where rows a and b of n cells differ (n where none
// does), and past the last one (0 where none does): blocks of cells that
// are alike passed over whole, then eight bytes at a time.
constexpr std::size_t block = 64 * sizeof(Cell);

int first_difference(const Cell* a, const Cell* b, int n) {
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  std::size_t bytes = static_cast<std::size_t>(n) * sizeof(Cell), i = 0;
  while (i + block <= bytes && std::memcmp(x + i, y + i, block) == 0) i += block;
  for (; i + 8 <= bytes; i += 8) {
    std::uint64_t u, v;
    std::memcpy(&u, x + i, 8);
    std::memcpy(&v, y + i, 8);
    if (u != v) break;
  }
  while (i < bytes && x[i] == y[i]) ++i;
  return static_cast<int>(i / sizeof(Cell));
}

int last_difference(const Cell* a, const Cell* b, int n) {
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  std::size_t i = static_cast<std::size_t>(n) * sizeof(Cell);
  while (i >= block && std::memcmp(x + i - block, y + i - block, block) == 0) i -= block;
  for (; i >= 8; i -= 8) {
    std::uint64_t u, v;
    std::memcpy(&u, x + i - 8, 8);
    std::memcpy(&v, y + i - 8, 8);
    if (u != v) break;
  }
  while (i > 0 && x[i - 1] == y[i - 1]) --i;
  return static_cast<int>((i + sizeof(Cell) - 1) / sizeof(Cell));
}

}  // namespace

Renderer::Columns Renderer::lay_out_changed(const CellScreen& cells, int r, bool known,
                                            TermCell* out) {
  const int n = cells.columns();
  const Cell* now = cells.row_cells(r);
  Cell* drawn = drawn_cells_.data() + static_cast<std::size_t>(r) * n;
  int first = 0, last = n;
  if (known) {
    first = first_difference(now, drawn, n);
    last = std::max(first, last_difference(now, drawn, n));
  }
  for (int c = first; c < last; ++c) out[c] = term_cell(now[c]);
  std::copy(now + first, now + last, drawn + first);
  return {first, last};
}

// A colour's SGR parameters, those of the last few colours kept as text
// (a screen's cells are in a few colours, each sent many times).
void Renderer::append_sgr(std::string& out, Colour c, bool background) {
  if (c < 16) return append_colour(out, c, background);
  if (sgr_cache_.empty()) sgr_cache_.resize(512);
  std::uint32_t key = c ^ (background ? 0x80000000u : 0);
  SgrText& slot = sgr_cache_[(key * 2654435761u) >> 23 & 511];
  if (slot.key != key || slot.length == 0) {
    std::string text;
    append_colour(text, c, background);
    slot.key = key;
    slot.length = static_cast<std::uint8_t>(std::min(text.size(), sizeof slot.text));
    std::copy_n(text.data(), slot.length, slot.text);
  }
  out.append(slot.text, slot.length);
}

// SGR: only what differs from the terminal's pen; all of it after a reset
// when the pen is not known. A blank's foreground is left as it is.
void Renderer::style(std::string& out, const TermCell& cell) {
  bool blank_cell = cell.fg == any;  // its foreground and blinking are not seen
  bool fg = !blank_cell && (!style_known_ || cell.fg != fg_);
  bool bg = !style_known_ || cell.bg != bg_;
  bool blink = !blank_cell && (style_known_ ? cell.blink != blink_ : cell.blink);
  if (style_known_ && !fg && !bg && !blink) return;
  out += "\x1b[";
  bool first = true;
  auto separate = [&] {
    if (!first) out += ';';
    first = false;
  };
  if (!style_known_) {
    out += '0';
    first = false;
    fg_ = any;  // the terminal's own foreground, until one is set below
    blink_ = false;
  }
  if (blink) {
    separate();
    out += cell.blink ? "5" : "25";
    blink_ = cell.blink;
  }
  if (fg) {
    separate();
    append_sgr(out, cell.fg, false);
    fg_ = cell.fg;
  }
  if (bg) {
    separate();
    append_sgr(out, cell.bg, true);
    bg_ = cell.bg;
  }
  out += 'm';
  style_known_ = true;
}

// Brings the cursor from where it is to `row`, `column` by the fewest bytes.
// From a known place: the rows by line feeds or CUU/CUD, then the columns
// by CUF/CUB, backspaces, or writing again the cells in between when they
// stand in the pen's colours (every cell before the target is as the
// terminal shows it); or CR first, or CHA first; anywhere, CUP. Where the
// terminal waits to wrap past the last column only CR, CHA and CUP are
// sure, and the next row's first cell, when the picture is the terminal's
// whole width, is reached by just writing it.
void Renderer::move_to(std::string& out, const TermCell* row_cells, int row, int col) {
  const int columns = last_.columns;
  bool known = cur_row_ >= 0 && cur_col_ >= 0;
  bool waits = known && cur_col_ >= columns && terminal_columns_ <= columns;
  if (waits && terminal_columns_ == columns && row == cur_row_ + 1 && col == 0) return;
  // CUP, the parameters left out where they are 1.
  std::string best = "\x1b[";
  if (row > 0) append_number(best, row + 1);
  if (col > 0) {
    best += ';';
    append_number(best, col + 1);
  }
  best += 'H';
  if (!known) {
    out += best;
    return;
  }
  auto consider = [&](const std::string& candidate) {
    if (candidate.size() < best.size()) best = candidate;
  };
  // Down by line feeds (which keep the column) or CUD, up by CUU.
  auto vertical = [&](std::string& s) {
    int d = row - cur_row_;
    if (d > 0 && static_cast<std::size_t>(d) <= relative_size(d))
      s.append(static_cast<std::size_t>(d), '\n');
    else if (d > 0)
      relative(s, d, 'B');
    else if (d < 0)
      relative(s, -d, 'A');
  };
  // Along the target row from column `from`.
  auto horizontal = [&](std::string& s, int from) {
    int d = col - from;
    if (d > 0) {
      std::string way;
      relative(way, d, 'C');
      if (style_known_ && static_cast<std::size_t>(d) < way.size()) {
        const auto& utf8 = cp437_utf8_table();
        std::string again;
        bool in_pen = true;
        for (int c = from; c < col && in_pen; ++c) {
          const TermCell& t = row_cells[c];
          in_pen = t.bg == bg_ && (t.fg == any || (t.fg == fg_ && t.blink == blink_));
          again += utf8[t.ch];
        }
        if (in_pen && again.size() < way.size()) way = again;
      }
      s += way;
    } else if (d < 0) {
      if (static_cast<std::size_t>(-d) < relative_size(-d))
        s.append(static_cast<std::size_t>(-d), '\b');
      else
        relative(s, -d, 'D');
    }
  };
  std::string s;
  if (!waits) {
    vertical(s);
    horizontal(s, cur_col_);
    // Nothing else is shorter: CUP and CHA take three bytes at the least,
    // a CR first two unless it alone reaches the row's start.
    if (s.size() <= 1 || (s.size() == 2 && !(row == cur_row_ && col == 0))) {
      out += s;
      return;
    }
    consider(s);
  }
  s = "\r";  // the row's start, then down or up, then along
  vertical(s);
  horizontal(s, 0);
  consider(s);
  s = "\x1b[";  // CHA: the column, then the rows
  if (col > 0) append_number(s, col + 1);
  s += 'G';
  vertical(s);
  consider(s);
  out += best;
}

std::string Renderer::emit(int columns, int rows, const std::function<bool(int)>& may_differ,
                           const std::function<Columns(int, TermCell*)>& lay_out_row, int row,
                           int column, bool cursor_shown) {
  const std::array<std::string, 256>& utf8 = cp437_utf8_table();
  std::string out;
  bool full = !valid_ || last_.columns != columns || last_.rows != rows;
  if (full) {
    out += "\x1b[0m\x1b[2J";  // SGR reset, ED: erase the whole terminal
    style_known_ = false;
    cur_row_ = cur_col_ = -1;
    last_.columns = columns;
    last_.rows = rows;
    last_.cells.assign(static_cast<std::size_t>(columns) * rows, TermCell{0, false, any, any});
  }
  row_.resize(static_cast<std::size_t>(columns));
  for (int r = 0; r < rows; ++r) {
    if (!full && !may_differ(r)) continue;
    TermCell* now = row_.data();
    auto [first, last] = lay_out_row(r, now);
    TermCell* shown = last_.cells.data() + static_cast<std::size_t>(r) * columns;
    for (int c = first; c < last; ++c) {
      const TermCell& cell = now[c];
      TermCell& old = shown[c];
      if (!full && cell.ch == old.ch && cell.bg == old.bg && cell.blink == old.blink &&
          (cell.fg == old.fg || cell.fg == any))
        continue;
      // The cells before this one are as the terminal shows them.
      if (r != cur_row_ || c != cur_col_) move_to(out, shown, r, c);
      style(out, cell);
      out += utf8[cell.ch];
      old = cell;
      cur_row_ = r;
      cur_col_ = c + 1;
    }
  }
  valid_ = true;
  if (row != cur_row_ || column != cur_col_) {
    move_to(out, last_.row(row), row, column);
    cur_row_ = row;
    cur_col_ = column;
  }
  int shown = cursor_shown ? 1 : 0;
  if (shown != cursor_shown_) {
    out += shown ? "\x1b[?25h" : "\x1b[?25l";  // DECTCEM: show or hide the cursor
    cursor_shown_ = shown;
  }
  return out;
}

}  // namespace volan
