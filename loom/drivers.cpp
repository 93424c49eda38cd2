// make_driver, and the loom that is none: the weaver treadles or lifts by
// hand and presses a key for each pick, so nothing is sent or heard.
#include "loom/protocols.h"
#include "loom/shed.h"

namespace volan::loom {

namespace {

class ByHand : public ShedDriver {
 public:
  explicit ByHand(const Config& c) : ShedDriver(c) { answered_ = true; }
  std::string start() override { return {}; }
  std::vector<Event> feed(std::string_view bytes) override {
    if (bytes.empty()) return {};
    return {{Event::junk, {}, static_cast<int>(bytes.size())}};
  }
  std::string set_lift(const std::vector<bool>& lifted) override {
    loom_shed(lifted);
    return {};
  }
};

}  // namespace

std::unique_ptr<Driver> make_driver(const Config& c) {
  switch (c.kind) {
    case Kind::none:
      return std::make_unique<ByHand>(c);
    case Kind::avl_cd1:
    case Kind::avl_cd2:
    case Kind::avl_cd4:
      return make_compu_dobby(c);
    case Kind::seguin:
      return make_seguin(c);
    case Kind::toika:
      return make_toika(c);
    case Kind::leclerc:
      return make_leclerc(c);
    case Kind::arm_patronic:
    case Kind::arm_designer:
      return make_arm(c);
  }
  return std::make_unique<ByHand>(c);
}

}  // namespace volan::loom
