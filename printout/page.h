// A printer stream laid out as sheets of paper: every character struck, with
// its place and face. Characters struck over one another (a backspace between
// them) are both kept, in the order they were struck (on a page of known
// size, each once and at most most_strikes in a cell).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "printout/print_head.h"

namespace volan::printout {

struct Glyph {
  std::uint8_t ch = 0;  // code page 437
  int column = 0;       // from 0
  int line = 0;         // from 0
  bool bold = false;
  int y = 0;  // the line's top, in 1/216 inch (36 a line at 6 lines to the inch)
  int spacing = sixth_inch_units;  // the line spacing it was struck at
};

struct Page {
  std::vector<Glyph> glyphs;
};

// Strikes kept in one cell of a page of known size: a character struck again
// in the same face adds nothing, and a cell struck with more different ones
// is solid ink anyway.
inline constexpr int most_strikes = 16;

// Lays out a stream as it arrives and hands on each sheet once the paper has
// moved past it. A sheet fed out empty (a form feed on a fresh page, not
// straight after the paper ran past a full one) is a blank sheet; the sheet
// under the head at the end goes out only when something is on it, or when
// it is the only one.
class PageSetter {
 public:
  using Sink = std::function<void(const Page&)>;
  PageSetter(Paper paper, Sink sink);

  void feed(std::string_view bytes);
  // The end of the stream: hands on the last sheet.
  void finish();

  int pages() const { return pages_; }
  // Escapes other than E, F, G and H, an escape cut off by the end included.
  long other_escapes() const { return head_.other_escapes() + (head_.in_escape() ? 1 : 0); }

 private:
  void hand_on();
  // Whether a character struck at its cell adds to what is there.
  bool adds(const Stroke& s);

  Paper paper_;
  PrintHead head_;
  Sink sink_;
  Page page_;
  int pages_ = 0;
  // With the page's width and lines known, each cell's strikes so far: their
  // count, and each as its character and face (bold 256 more).
  std::vector<std::uint8_t> strikes_;
  std::vector<std::uint16_t> struck_;
};

struct Printout {
  std::vector<Page> pages;  // at least one
  long other_escapes = 0;
};

// The whole stream at once.
Printout interpret(std::string_view bytes, Paper paper = {80, 0});

}  // namespace volan::printout
