/*
 * Turns a drawdown and its draft into four blocks of cells and writes them, after the two counts,
 * to the screen or the printer. listing_blocks settles the order of blocks and lines for both, and
 * the block writers add only the spacing and control characters of their device.
 */
#include "analysis/listing.h"

namespace volan::analysis {

namespace {

constexpr int backspace = 8;
constexpr int escape = 27;
constexpr int space = 32;
constexpr int carriage_return = 13;

template <int Lines, int Cells>
std::vector<std::uint8_t> line_of(const Grid<Lines, Cells>& grid, int line, int cells) {
  std::vector<std::uint8_t> out;
  for (int c = 1; c <= cells; ++c) out.push_back(grid(line, c));
  return out;
}

void count_lines(Console& con, const Drawdown& d, bool printer) {
  std::vector<Item> rows{"NUMBER OF ROWS = ", semi, num(static_cast<float>(d.rows))};
  std::vector<Item> columns{"NUMBER OF COLUMNS = ", semi, num(static_cast<float>(d.columns))};
  if (printer) {
    con.printer_items(rows);
    con.printer_items(columns);
  } else {
    con.print_items(rows);
    con.print_items(columns);
  }
}

// The heading goes out before the switch-on codes, so it prints plain.
void printer_block(Console& con, const Block& block, bool emphasised) {
  con.printer_items({block.heading});
  // Epson escape E and G: emphasised and double-strike printing on.
  if (emphasised) con.printer_items({chr(escape), semi, "E", semi, chr(escape), semi, "G"});
  for (const auto& line : block.lines) {
    // A number item such as " 1 " takes three columns and the backspace gives one back, so 40
    // cells advance the head 80 columns instead of 120. The closing semi keeps the next cell on
    // the same line.
    for (std::uint8_t cell : line) con.printer_items({num(cell), semi, chr(backspace), semi});
    // With no semi after it, this blank ends the line of cells.
    con.printer_items({chr(space)});
  }
  con.printer_items({chr(carriage_return)});
  // Escape F and H switch them off again.
  if (emphasised) con.printer_items({chr(escape), semi, "F", semi, chr(escape), semi, "H"});
}

}  // namespace

std::vector<Block> listing_blocks(const Drawdown& drawdown, const Draft& draft, Shed shed) {
  // A separate grid, so the draft keeps its derived tie-up.
  Grid<most_harnesses, most_treadles> tie_up =
      shed == Shed::rising ? rising_shed(draft) : draft.tie_up;
  Block rows{"DRAWDOWN", {}};
  Block threading{"THREADING", {}};
  Block ties{"TIE-UP", {}};
  Block treadling{"TREADLING", {}};
  for (int r = 1; r <= drawdown.rows; ++r) {
    rows.lines.push_back(line_of(drawdown.cells, r, drawdown.columns));
    treadling.lines.push_back(line_of(draft.treadling, r, draft.treadles));
  }
  // Counting down puts harness 1 on the bottom line of both grids, which keeps their lines
  // matched.
  for (int h = draft.harnesses; h >= 1; --h) {
    threading.lines.push_back(line_of(draft.threading, h, drawdown.columns));
    ties.lines.push_back(line_of(tie_up, h, draft.treadles));
  }
  return {rows, threading, ties, treadling};
}

void screen_block(Console& con, const Block& block) {
  con.print_items({block.heading});
  for (const auto& line : block.lines) {
    for (std::uint8_t cell : line) con.print_items({num(cell), semi});
    con.print_items({chr(space)});
  }
  con.print_items({chr(carriage_return)});
}

void list_on_screen(Console& con, const Drawdown& drawdown, const Draft& draft) {
  count_lines(con, drawdown, false);
  for (const Block& block : listing_blocks(drawdown, draft, Shed::rising)) screen_block(con, block);
}

void list_on_printer(Console& con, const Drawdown& drawdown, const Draft& draft) {
  count_lines(con, drawdown, true);
  // Relies on listing_blocks returning the drawdown first.
  bool first = true;
  for (const Block& block : listing_blocks(drawdown, draft, Shed::as_derived)) {
    printer_block(con, block, first);
    first = false;
  }
}

}  // namespace volan::analysis
