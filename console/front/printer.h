// The printer connection: bytes appended to the file named by VOLAN_PRINTER
// (printer.prn in the working directory by default), or sent to a command
// when the setting begins with "|".
//
// Nothing here waits without bound: a printer that takes nothing for the
// patience given is reported and dropped, a printer command is given that
// long to end once its input is closed, and every wait asks the stop check
// given, so Ctrl-C and a signal end the program while it prints.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "console/frontend.h"
#include "os/posix.h"

namespace volan {

class Printer {
 public:
  // A few seconds: a printer that takes nothing for that long is taken as
  // gone, and a printer command that has not ended that long after its input
  // is closed is left to finish on its own.
  static constexpr std::chrono::milliseconds standard_patience{3000};
  // Whether the weaver has asked to stop (Ctrl-C, a signal); asked while the
  // printer is waited for.
  using StopCheck = std::function<bool()>;

  explicit Printer(std::chrono::milliseconds patience = standard_patience) : patience_(patience) {}
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
  ~Printer() {
    std::string ignored;
    close(ignored);
  }
  // Sends the bytes; failed, with the reason, when they cannot be sent.
  // Empty bytes only check how a printer command already started is doing.
  // A printer command is given a moment to take them, so one that fails at
  // once is reported here rather than never.
  PrinterResult write(std::string_view bytes, std::string& error, const StopCheck& stop = {});
  // Finishes the connection: a printer command's input is closed, and the
  // command, given the patience to end, is checked for how it ended.
  PrinterResult close(std::string& error, const StopCheck& stop = {});
  // Finishes the connection without waiting for anything.
  void abandon();

 private:
  bool open(std::string& error);
  bool start_command(const std::string& command, std::string& error);
  PrinterResult send(std::string_view bytes, std::string& error, const StopCheck& stop);
  bool awaited_end(const StopCheck& stop);
  bool command_has_ended();
  bool command_failed();
  PrinterResult wait_until_taken(std::string& error, const StopCheck& stop);
  std::string command_end_reason() const;
  std::string command_said() const;
  void forget();

  std::chrono::milliseconds patience_;
  os::Fd fd_;
  std::string file_;      // the file fd_ appends to, when it is not a command
  bool command_ = false;  // fd_ is the input of a printer command
  os::Fd said_;           // where that command's standard error goes
  pid_t pid_ = -1;        // that command's shell, until it has been waited for
  int status_ = 0;        // how it ended, once it has
  bool ended_ = false;
  std::string stalled_;  // why the printer was given up (it took nothing in time, it is full)
};

}  // namespace volan
