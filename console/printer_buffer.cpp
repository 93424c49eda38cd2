// Printer bytes on their way out, and the console's own one-line messages.
#include "console/console.h"
#include "console/either_screen.h"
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
  // With nothing to send, a printer already reached is still asked how it
  // is doing, so a printer command that has failed is reported at the wait.
  if (printer_buffer_.empty() && !printer_proven_) return;
  std::string error;
  PrinterResult result = front_.printer_write(printer_buffer_, error);
  printer_proven_ = printer_proven_ || result == PrinterResult::sent;
  printer_buffer_.clear();
  report_printer(result, error);
}

// The program ends or switches: the printer finishes. Whether a failure that
// shows only now was reported (the program waits for Return after it at a
// switch, where the next program's screen would hide it at once).
bool Console::finish_printer() {
  std::string error;
  bool reported_before = printer_failed_;
  report_printer(front_.printer_close(error), error);
  return printer_failed_ && !reported_before;
}

// A printer failure is shown once; Ctrl-C or a signal while the printer
// was waited for ends the program as it would at a question.
void Console::report_printer(PrinterResult result, const std::string& error) {
  if (result == PrinterResult::interrupted) {
    front_.frame(screen_);
    throw ProgramExit{ProgramExit::interrupted, ""};
  }
  if (result == PrinterResult::sent || printer_failed_) return;
  printer_failed_ = true;
  show_line("PRINTER NOT AVAILABLE: " + error);
}

// A message of the console's own, on a line of its own: the rest of its row
// is blanked, so nothing an earlier dialogue left there runs on after it.
// The text on a line of its own, the rest of that line blanked.
void Console::show_line(std::string_view text) {
  using namespace either;
  on_current([&](auto& s) {
    if (column(s) != 0 || pending_wrap(s)) s.newline();
  });
  emit_screen({Text{std::string(text)}, semi});
  on_current([&](auto& s) {
    if (!pending_wrap(s))
      for (int c = column(s); c < width(s); ++c) s.erase(row(s), c);
    s.newline();
  });
}

}  // namespace volan
