#include "web/waiting.h"

namespace volan::web {

Waiting::Place Waiting::wait(bool keyed, std::function<void()> let_go) {
  while (size() >= most_ && let_oldest_go()) {
  }
  auto& list = keyed ? idle_ : unkeyed_;
  list.push_back(std::move(let_go));
  return {keyed, std::prev(list.end())};
}

void Waiting::done(const Place& place) { (place.keyed ? idle_ : unkeyed_).erase(place.at); }

bool Waiting::let_oldest_go() {
  auto& list = !unkeyed_.empty() ? unkeyed_ : idle_;
  if (list.empty()) return false;
  std::function<void()> let_go = std::move(list.front());
  list.pop_front();
  let_go();
  return true;
}

}  // namespace volan::web
