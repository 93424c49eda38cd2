#include "printout/print_head.h"

namespace volan::printout {

namespace {
constexpr std::uint8_t backspace = 8;
constexpr std::uint8_t line_feed_byte = 10;
constexpr std::uint8_t form_feed_byte = 12;
constexpr std::uint8_t carriage_return = 13;
constexpr std::uint8_t escape = 27;
constexpr std::uint8_t blank = 32;
}  // namespace

Stroke PrintHead::feed(std::uint8_t byte) {
  if (spacing_next_) {
    spacing_next_ = false;
    spacing_ = byte < least_line_spacing ? least_line_spacing : byte;
    return {};
  }
  if (escape_) {
    escape_ = false;
    command(byte);
    return {};
  }
  switch (byte) {
    case backspace:
      if (column_ > 0) --column_;
      return {};
    case carriage_return:
      column_ = 0;
      return {};
    case line_feed_byte:
      column_ = 0;
      line_feed();
      return {};
    case form_feed_byte:
      form_feed();
      return {};
    case escape:
      escape_ = true;
      return {};
  }
  if (byte < blank) return {};
  if (paper_.width > 0 && column_ >= paper_.width) {
    column_ = 0;
    line_feed();
  }
  if (byte != blank) ran_over_ = false;  // the new page has a character on it
  Stroke s;
  s.printed = byte != blank;  // a blank strikes nothing
  s.ch = byte;
  s.column = column_++;
  s.line = line_;
  s.y = y_;
  s.spacing = spacing_;
  s.page = page_;
  s.bold = bold();
  return s;
}

void PrintHead::command(std::uint8_t letter) {
  switch (letter) {
    case 'E':
      emphasised_ = true;
      break;
    case 'F':
      emphasised_ = false;
      break;
    case 'G':
      double_strike_ = true;
      break;
    case 'H':
      double_strike_ = false;
      break;
    case '0':
      spacing_ = sixth_inch_units * 6 / 8;
      break;
    case '2':
      spacing_ = sixth_inch_units;
      break;
    case '3':
      spacing_next_ = true;
      break;
    default:
      ++other_escapes_;
  }
}

// The paper runs past the page when the next line would not fit on it
// whole.
void PrintHead::line_feed() {
  bool last_line = paper_.lines > 0 && y_ + 2 * spacing_ > paper_.lines * sixth_inch_units;
  ran_over_ = false;  // a line feed always moves the paper on
  if (last_line) {
    form_feed();
  } else {
    ++line_;
    y_ += spacing_;
  }
  ran_over_ = last_line;
}

// The column stays where it was: only CR and LF bring the head back. Right
// after the paper ran past a page's last line, the page has already gone:
// the form feed only ends it (the sheet had room below those lines).
void PrintHead::form_feed() {
  if (ran_over_) {
    ran_over_ = false;
    return;
  }
  line_ = 0;
  y_ = 0;
  ++page_;
}

}  // namespace volan::printout
