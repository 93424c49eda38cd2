// The printer connection: bytes appended to the file named by VOLAN_PRINTER
// (printer.prn in the working directory by default), or sent to a command
// when the setting begins with "|".
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace volan {

class Printer {
 public:
  Printer() = default;
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
  ~Printer() { close(); }
  bool write(std::string_view bytes, std::string& error);
  // Finishes the connection (waits for a printer command to take everything).
  void close();

 private:
  bool open(std::string& error);
  int fd_ = -1;
  FILE* pipe_ = nullptr;
};

}  // namespace volan
