// The connections waiting for a request's head, bounded: past the bound the
// oldest that has never shown the key is let go first, then the oldest kept
// open after a request (idle), so that a flood of connections without the
// key, or idle ones, never keeps a page with the key out.
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <optional>

namespace volan::web {

class Waiting {
 public:
  struct Place {
    bool keyed;
    std::list<std::function<void()>>::iterator at;
  };
  explicit Waiting(std::size_t most) : most_(most == 0 ? 1 : most) {}
  // A connection begins to wait: `keyed`, one that has shown the key in an
  // earlier request. `let_go` closes it, should it be let go (its place is
  // then gone); the oldest is let go first when most_ are waiting.
  Place wait(bool keyed, std::function<void()> let_go);
  // The connection's head has come, or it has closed.
  void done(const Place& place);
  // Lets the oldest waiting go (for its descriptor): false when none waits.
  bool let_oldest_go();
  std::size_t size() const { return unkeyed_.size() + idle_.size(); }
  std::size_t most() const { return most_; }

 private:
  std::size_t most_;
  std::list<std::function<void()>> unkeyed_, idle_;
};

}  // namespace volan::web
