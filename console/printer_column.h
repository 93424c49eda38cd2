// The print head's column as the printer bytes move it: printing characters
// take one column each, a backspace moves back one, CR and LF go back to the
// first, and the byte after an escape is a command that prints nothing. Print
// zones, `tab` and `spc` on the printer count from it.
#pragma once

#include <cstdint>

namespace volan {

class PrinterColumn {
 public:
  void feed(std::uint8_t byte) {
    if (escape_) {
      escape_ = false;
    } else if (byte == '\b') {
      column_ = column_ > 0 ? column_ - 1 : 0;
    } else if (byte == '\r' || byte == '\n') {
      column_ = 0;
    } else if (byte == 27) {
      escape_ = true;
    } else if (byte >= 32) {
      ++column_;
    }
  }
  int column() const { return column_; }
  // The next byte is an escape's command letter.
  bool in_escape() const { return escape_; }

 private:
  int column_ = 0;
  bool escape_ = false;
};

}  // namespace volan
