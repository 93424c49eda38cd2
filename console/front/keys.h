// Key decoding: the bytes a terminal sends, turned into keys: characters,
// the keys of line editing, the cursor and function keys in the forms of
// xterm, the VT220, rxvt and the Linux console, and mouse reports (SGR
// 1006, and the older X10 form). A pure function of the bytes, so it is
// tested byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/frontend.h"
#include "console/screen/cp437.h"

namespace volan {

class KeyDecoder {
 public:
  // Feeds one byte; appends the keys it completes.
  void feed(std::uint8_t byte, std::vector<Key>& keys);
  // No byte came for a while: an escape on its own is the Escape key, an
  // unfinished character or sequence is given up.
  void timeout(std::vector<Key>& keys);
  bool waiting() const { return state_ != State::ground || utf8_.in_sequence(); }
  // The last byte was a carriage return, so a line feed next is part of it.
  bool after_return() const { return after_cr_; }
  // The display's width, 80 or 40 columns: a 40-column cell is two terminal
  // columns wide, and a mouse report names the display's cell. A report
  // outside the 25 rows and the display's columns is no key.
  void set_display_width(int columns) { width_ = columns, rows_ = screen_rows; }
  // The cell screen's size: a report names its cell, one for one.
  void set_display_size(CellSize size) { width_ = size.columns, rows_ = size.rows; }

 private:
  enum class State { ground, escape, csi, ss3, linux_function, x10_mouse };
  void character(char32_t cp, std::vector<Key>& keys);
  void control_sequence(std::uint8_t final, std::vector<Key>& keys);
  void mouse(int buttons, int x, int y, bool press, std::vector<Key>& keys) const;
  State state_ = State::ground;
  std::string csi_;  // the parameter bytes of the control sequence so far
  std::uint8_t x10_[3] = {};
  int x10_count_ = 0;
  bool after_cr_ = false;
  int width_ = 80;
  int rows_ = screen_rows;
  Utf8Decoder utf8_;
};

}  // namespace volan
