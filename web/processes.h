// The server's children: each watched until it exits (one SIGCHLD handler
// reaps them all), and what every child does between its fork and its exec.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

// clang-format off
#include <utility>  // before Asio: Boost 1.74's uses std::exchange without it
// clang-format on
#include <boost/asio.hpp>
#include <functional>
#include <map>

namespace volan::web {

class Children {
 public:
  explicit Children(boost::asio::io_context& io);
  // `on_exit` gets the child's wait status once it has exited.
  void watch(pid_t pid, std::function<void(int status)> on_exit);
  std::size_t watched() const { return watched_.size(); }

 private:
  void reap();

  boost::asio::signal_set signal_;
  std::map<pid_t, std::function<void(int)>> watched_;
};

// In a child, after the fork: a process group of its own (so that it and
// whatever it starts can be ended together), every signal let in, and the
// ones the server handles back at their defaults.
void become_own_group();
// In a child: closes every descriptor from `first` up, however high (the
// server's, none of which a child is given).
void close_descriptors_from(int first);
// In a child: the soft and hard limit of `resource`.
void set_limit(int resource, rlim_t value);

}  // namespace volan::web
