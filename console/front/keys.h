// Key decoding: the bytes a terminal sends, turned into the keys of line
// editing. A pure function of the bytes, so it is tested byte by byte.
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
  // No byte came for a while: an escape on its own, or an unfinished
  // character, is given up.
  void timeout(std::vector<Key>& keys);
  bool waiting() const { return state_ != State::ground || utf8_.in_sequence(); }
  // The last byte was a carriage return, so a line feed next is part of it.
  bool after_return() const { return after_cr_; }

 private:
  enum class State { ground, escape, csi, ss3 };
  void character(char32_t cp, std::vector<Key>& keys);
  State state_ = State::ground;
  std::string csi_;  // the parameter bytes of the control sequence so far
  bool after_cr_ = false;
  Utf8Decoder utf8_;
};

}  // namespace volan
