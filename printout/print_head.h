// The print head of a dot-matrix line printer, moved one byte at a time.
// Printing characters (32 to 255, code page 437) take one column each; a
// backspace moves back one, so the next character strikes over the one there;
// CR and LF go back to the first column, LF and FF move the paper on; ESC and
// the byte after it are a command that prints nothing. ESC E / ESC F turn
// emphasised print on and off, ESC G / ESC H double-strike; either one prints
// bold. The line spacing is 1/6 inch until ESC 0 sets 1/8, ESC 2 sets 1/6
// again and ESC 3 n sets n/216 inch (n from 9, 24 lines to the inch; a
// smaller n is 9); a page is as long as its lines at 1/6 inch. Every other
// escape is counted. Other control bytes do nothing.
#pragma once

#include <cstdint>

namespace volan::printout {

// The paper under the head. A width of 0 is a line with no right margin (the
// console counts print zones so); otherwise a character past the last column
// goes on at the start of the next line, as the carriage did. With `lines`
// above 0 the paper is cut into pages of that many lines.
struct Paper {
  int width = 0;
  int lines = 0;
};

// What one byte put on the paper: a character, or nothing (`printed` false).
// Vertical places are in 1/216 inch, the unit of ESC 3.
inline constexpr int sixth_inch_units = 36;
inline constexpr int least_line_spacing = 9;
// The most lines a page takes at the least spacing, for `lines` at 1/6 inch.
inline constexpr int most_lines(int lines) { return lines * sixth_inch_units / least_line_spacing; }

struct Stroke {
  bool printed = false;
  std::uint8_t ch = 0;
  int column = 0;                  // from 0
  int line = 0;                    // from 0, on its page: the line feeds before it
  int y = 0;                       // the line's top, in 1/216 inch from the page's top
  int spacing = sixth_inch_units;  // the line spacing it was struck at
  int page = 0;                    // from 0
  bool bold = false;
};

class PrintHead {
 public:
  explicit PrintHead(Paper paper = {}) : paper_(paper) {}

  Stroke feed(std::uint8_t byte);

  int column() const { return column_; }
  int line() const { return line_; }
  int y() const { return y_; }
  int line_spacing() const { return spacing_; }
  // Pages moved out from under the head (by FF or by running past the last line).
  int page() const { return page_; }
  bool bold() const { return emphasised_ || double_strike_; }
  bool emphasised() const { return emphasised_; }
  bool double_strike() const { return double_strike_; }
  // The next byte is an escape's command letter.
  bool in_escape() const { return escape_; }
  // Escapes other than E, F, G and H seen so far.
  long other_escapes() const { return other_escapes_; }

 private:
  void command(std::uint8_t letter);
  void line_feed();
  void form_feed();

  Paper paper_;
  int column_ = 0;
  int line_ = 0;
  int y_ = 0;
  int spacing_ = sixth_inch_units;
  bool spacing_next_ = false;  // the next byte is ESC 3's n
  int page_ = 0;
  bool emphasised_ = false;
  bool double_strike_ = false;
  bool escape_ = false;
  // The paper has just run past a page's last line onto a new page, with
  // no character struck on it and no paper fed since.
  bool ran_over_ = false;
  long other_escapes_ = 0;
};

}  // namespace volan::printout
