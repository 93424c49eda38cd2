// Printer bytes on their way out, and the console's own one-line messages.
#include "console/console.h"
#include "console/frontend.h"

namespace volan {

// Printer bytes wait in a buffer until the program next waits for a line,
// switches or ends, so a long listing is not one write per cell.
void Console::printer_send(const std::string& bytes) {
  printer_buffer_ += bytes;
  // Until the printer has taken bytes once, send at once, so a printer that
  // cannot be reached is reported where the printing starts.
  if (!printer_proven_ || printer_buffer_.size() >= 1 << 16) flush_printer();
}

void Console::flush_printer() {
  if (printer_buffer_.empty()) return;
  std::string error;
  bool sent = front_.printer_write(printer_buffer_, error);
  printer_buffer_.clear();
  printer_proven_ = printer_proven_ || sent;
  if (sent || printer_failed_) return;
  printer_failed_ = true;
  show_line("PRINTER NOT AVAILABLE: " + error);
}

// A message of the console's own, on a line of its own: the rest of its row
// is blanked, so nothing an earlier dialogue left there runs on after it.
void Console::show_line(std::string_view text) {
  if (screen_.column != 0 || screen_.pending_wrap) screen_.newline();
  emit_screen({Text{std::string(text)}, semi});
  if (!screen_.pending_wrap)
    for (int c = screen_.column; c < screen_.width; ++c) screen_.erase(screen_.row, c);
  screen_.newline();
}

}  // namespace volan
