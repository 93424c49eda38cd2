// The console's screen statements and program switching; the print layout,
// the printer, line editing, the memory map and the image files have files
// of their own beside this one.
#include "console/console.h"

#include <algorithm>

#include "console/frontend.h"
#include "console/screen/format.h"

namespace volan {

Console::Console(FrontEnd& front, const ConsolePolicy& policy, const Screen& initial,
                 std::uint8_t keyboard_status)
    : front_(front), policy_(policy), screen_(initial), keyboard_status_(keyboard_status) {
  screen_.listener = &front_;
}

// The front ends follow the screen shown by its counts of scrolls and
// clears: a change of screen counts as a clear, so they start a new page.
void Console::use_cell_screen() {
  CellSize window = bounded(front_.window_size());
  if (!cells_) {
    cells_ = std::make_unique<CellScreen>(window);
    cells_->listener = &front_;
  }
  CellScreen& cells = *cells_;
  if (!cells_current_) {
    front_.screen_left(screen_);
    cells.scrolls = screen_.scrolls;
    cells.clears = screen_.clears;
  }
  if (cells.size() != window)
    cells.resize(window);
  else
    ++cells.clears;
  cells_current_ = true;
}

void Console::use_text_screen() {
  if (!cells_current_) return;
  front_.screen_left(*cells_);
  screen_.scrolls = cells_->scrolls;
  screen_.clears = cells_->clears + 1;
  cells_current_ = false;
}

int Console::screen_columns() const { return cells_current_ ? cells_->columns() : screen_.width; }
int Console::screen_rows() const { return cells_current_ ? cells_->rows() : volan::screen_rows; }
ColourDepth Console::colour_depth() const { return front_.colour_depth(); }

void Console::clear_screen() {
  on_current([](auto& s) { s.clear(); });
}

void Console::locate(int row, int column) {
  on_current([&](auto& s) { s.set_cursor(row - 1, column - 1); });
}

void Console::locate(int row, int column, int cursor) {
  locate(row, column);
  on_current([&](auto& s) { s.cursor_shown = cursor != 0; });
}

void Console::set_color(int foreground, int background) {
  if (cells_current_) {
    cells_->fg = palette_rgb(foreground);
    cells_->bg = palette_rgb(background);
  } else {
    screen_.attribute = static_cast<std::uint8_t>((background & 15) << 4 | (foreground & 15));
  }
}

void Console::set_rgb(Rgb foreground, Rgb background) {
  if (cells_current_) {
    cells_->fg = foreground;
    cells_->bg = background;
  } else {
    screen_.attribute =
        static_cast<std::uint8_t>(nearest_palette(background) << 4 | nearest_palette(foreground));
  }
}

void Console::print_cells(int row, int column, std::span<const Cell> cells) {
  locate(row, column);
  std::size_t room = static_cast<std::size_t>(std::max(0, screen_columns() - (column - 1)));
  for (const Cell& cell : cells.first(std::min(cells.size(), room))) {
    set_rgb(cell.fg, cell.bg);
    on_current([&](auto& s) { s.put(cell.ch); });
  }
}

void Console::show_frame() {
  on_current([&](const auto& s) { front_.frame(s); });
}

// The screen is always a colour text screen; the mode keeps its width.
void Console::set_text_mode(int, int) {}

void Console::print_items(std::initializer_list<Item> items) {
  print_items(std::vector<Item>(items));
}
void Console::print_items(const std::vector<Item>& items) { emit_screen(items); }

void Console::print_picture(std::string_view picture, float value) {
  emit_screen({Text{format_picture(picture, value)}});
}

void Console::printer_items(std::initializer_list<Item> items) {
  printer_items(std::vector<Item>(items));
}
void Console::printer_items(const std::vector<Item>& items) { emit_printer(items); }

void Console::printer_picture(std::string_view picture, float value) {
  emit_printer({Text{format_picture(picture, value)}});
}

void Console::switch_program(std::string_view name) {
  std::string target(name);
  if (!front_.program_exists(target)) {
    show_line(policy_.not_installed(target));
    wait_for_return();
    target = policy_.fallback_program;
    if (target.empty() || !front_.program_exists(target)) end_program();
  }
  flush_printer();
  if (finish_printer()) {
    show_line("PRESS RETURN TO GO ON");
    wait_for_return();
  }
  if (keys_offered_) offer_keys({});
  on_current([&](const auto& s) { front_.before_switch(s); });
  front_.switch_now(target, screen_, keyboard_status_);
  throw ProgramExit{ProgramExit::switched, target};
}

void Console::ring_bell() { front_.bell(); }

void Console::offer_keys(std::vector<OfferedKey> keys) {
  keys_offered_ = !keys.empty();
  front_.offer_keys(keys);
}

// The last screen stays in view when the program has ended, so a printer
// failure that shows only now is seen there without a wait.
void Console::end_program() {
  flush_printer();
  finish_printer();
  show_frame();
  throw ProgramExit{ProgramExit::ended, ""};
}

}  // namespace volan
