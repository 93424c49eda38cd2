// The plain front end, for input or output that is no terminal (or a
// terminal that takes no control sequences): typed lines are read one by
// one, and the screen is written as plain text lines, each row once it has
// something new, so the output reads as a transcript. A line the terminal
// has echoed is not written again.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "console/front/keys.h"
#include "console/front/real.h"

namespace volan {

class PlainFrontEnd : public RealFrontEnd {
 public:
  PlainFrontEnd(int in_fd, int out_fd, Printer& printer, const ProgramFolder& programs);
  void frame(const Screen& screen) override;
  void before_scroll(const Screen& screen) override;
  // At a switch the screen is written as at any frame, unless the program
  // has just changed the width (a design program going back to the menu):
  // the old cells read in the new width would be nonsense.
  void before_switch(const Screen& screen) override {
    if (screen.width == width_) frame(screen);
  }
  Key read_key(const Screen& screen) override;
  // A key the program waits for: the bytes a terminal would send for it
  // (ESC [ A, ESC [ < 0 ; 12 ; 5 M...), decoded as the terminal's are; an
  // Escape on its own once no byte follows for a moment, or at the end.
  Key read_program_key(const Screen& screen) override;
  void line_done(const Screen& screen, std::string_view) override;
  // Each screen's rows are written out before the program turns to the other.
  void screen_left(const Screen& screen) override { frame(screen); }
  bool bell() override { return false; }
  void hand_over(Handover& h) override { h.terminal = false; }
  // Takes over what the previous program had written, so it is not repeated.
  void assume_shown(const Screen& screen);

 private:
  void follow_scrolls(const Screen& screen);
  void append_row(std::string& out, int r, const std::string& text, bool open);
  void write_out(const std::string& s);
  bool fill();
  bool echoes() const;

  int in_, out_;
  // Each row as last written; empty for a row not written since it appeared.
  std::array<std::optional<std::string>, screen_rows> shown_{};
  std::uint64_t scrolls_ = 0;
  std::uint64_t clears_ = 0;
  int width_ = 80;         // the width of the last frame written
  int open_row_ = -1;      // a row written without its line end (a prompt)
  std::string open_text_;  // what has been written of it
  std::string pending_;
  size_t next_ = 0;
  KeyDecoder decoder_;  // for the keys a program waits for
  std::vector<Key> keys_;
  size_t next_key_ = 0;
  bool closed_ = false;
  // The input is the terminal written to (TERM=dumb): whatever it echoes is
  // on screen already. echoed_line_: the line being taken was echoed there,
  // with its end, so the transcript need not write it.
  bool same_terminal_ = false;
  bool echoed_line_ = false;
};

}  // namespace volan
