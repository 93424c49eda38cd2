// The loom log (--log FILE): every byte to and from the loom and every
// fault, one line each with the time, for a weaver reporting a fault.
//   2027-01-03 03:10:00.123 TO LOOM   0F 03                  "\x0f\x03"
//   2027-01-03 03:10:00.140 FROM LOOM 7F 03                  "\x7f\x03"
//   2027-01-03 03:10:05.002 NOTE      THE LOOM IS NOT ANSWERING ON ...
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <variant>

#include "os/posix.h"

namespace volan::loom {

// One line of the log, without its end (a plain function, tested directly).
std::string log_line(std::chrono::system_clock::time_point, std::string_view what,
                     std::string_view bytes_or_text, bool bytes);

class LoomLog {
 public:
  // Opens FILE to append to (created 0600 if missing); a refusal in words.
  static std::variant<LoomLog, std::string> open(const std::string& path);
  void sent(std::string_view bytes) { write("TO LOOM", bytes, true); }
  void received(std::string_view bytes) { write("FROM LOOM", bytes, true); }
  void note(std::string_view text) { write("NOTE", text, false); }

 private:
  explicit LoomLog(os::Fd fd) : fd_(std::move(fd)) {}
  void write(std::string_view what, std::string_view text, bool bytes);
  os::Fd fd_;
};

}  // namespace volan::loom
