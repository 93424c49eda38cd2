// The tools the server runs to convert a file for downloading (volan-print,
// volan-draft, volan-picture): each an argument vector, never a shell, in a
// process group of its own with limits, killed when it takes too long.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "web/processes.h"

namespace volan::web {

class ToolRuns {
 public:
  ToolRuns(boost::asio::io_context& io, Children& children, std::size_t memory_bytes,
           std::size_t file_bytes, std::chrono::seconds time = std::chrono::seconds(30))
      : io_(io), children_(children), memory_(memory_bytes), file_(file_bytes), time_(time) {}
  // Runs argv (argv[0] a whole path) with standard input and output
  // /dev/null; `done` gets whether it exited with status 0, false when it
  // could not start or took longer than the time allowed (its group killed).
  void run(const std::vector<std::string>& argv, std::function<void(bool)> done);

 private:
  boost::asio::io_context& io_;
  Children& children_;
  std::size_t memory_, file_;
  std::chrono::seconds time_;
};

}  // namespace volan::web
