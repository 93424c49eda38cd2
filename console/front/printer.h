// The printer connection: bytes appended to the file named by VOLAN_PRINTER
// (printer.prn in the working directory by default), or sent to a command
// when the setting begins with "|".
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace volan {

class Printer {
 public:
  Printer() = default;
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
  ~Printer() { close(); }
  // Sends the bytes; false, with the reason, when they cannot be sent. A
  // printer command is given a moment to take them, so one that fails at
  // once is reported here rather than never.
  bool write(std::string_view bytes, std::string& error);
  // Finishes the connection (waits for a printer command to take everything).
  void close();

 private:
  bool open(std::string& error);
  bool start_command(const std::string& command, std::string& error);
  bool write_all(int fd, std::string_view bytes, std::string& error);
  bool command_has_ended();
  bool wait_until_taken(std::string& error);
  std::string command_end_reason() const;

  int fd_ = -1;
  bool command_ = false;  // fd_ is the input of a printer command
  pid_t pid_ = -1;        // that command's shell, until it has been waited for
  int status_ = 0;        // how it ended, once it has
  bool ended_ = false;
};

}  // namespace volan
