// The tools the server runs to convert a file for downloading (volan-print,
// volan-draft, volan-picture): each an argument vector, never a shell, in a
// process group of its own with limits, at most a few at once (the others
// wait their turn), each killed or given up when its time has passed from
// when it was asked for.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "web/processes.h"

namespace volan::web {

class ToolRuns {
 public:
  ToolRuns(boost::asio::io_context& io, Children& children, std::size_t memory_bytes,
           std::size_t file_bytes, std::chrono::seconds time = std::chrono::seconds(30),
           std::size_t at_once = 2)
      : io_(io),
        children_(children),
        memory_(memory_bytes),
        file_(file_bytes),
        time_(time),
        at_once_(at_once) {}
  // Runs argv (argv[0] a whole path) with standard input and output
  // /dev/null; `done` gets whether it exited with status 0, false when it
  // could not start, or its time passed (its group killed, or it never
  // started).
  void run(const std::vector<std::string>& argv, std::function<void(bool)> done);
  std::size_t running() const { return running_; }
  std::size_t waiting() const { return waiting_.size(); }

 private:
  struct Run;
  void start(const std::shared_ptr<Run>& run);
  void next();

  boost::asio::io_context& io_;
  Children& children_;
  std::size_t memory_, file_;
  std::chrono::seconds time_;
  std::size_t at_once_;
  std::size_t running_ = 0;
  std::deque<std::shared_ptr<Run>> waiting_;
};

}  // namespace volan::web
