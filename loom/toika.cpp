// The Toika ES: 9600 baud. The loom asks for each pick with one byte, 0x01
// weaving or 0x02 unweaving (the direction of its own button); it takes a
// lift only in answer to an ask: harnesses / 8 bytes, the last byte holding
// harnesses 1 to 8, the first of each eight in the byte's highest bit.
#include "loom/protocols.h"
#include "loom/shed.h"

namespace volan::loom {

namespace {

class Toika : public ShedDriver {
 public:
  using ShedDriver::ShedDriver;

  std::string start() override { return {}; }
  bool direction_from_loom() const override { return true; }
  bool answers_the_host() const override { return false; }

  std::vector<Event> feed(std::string_view bytes) override {
    std::vector<Event> events;
    JunkCount junk;
    for (char c : bytes) {
      if (c != '\x01' && c != '\x02') {
        ++junk.count;
        continue;
      }
      junk.flush(events);
      answered_ = true;
      int direction = c == '\x01' ? 1 : 2;
      if (direction != direction_) {
        // Told at the first ask (the screen starts as the loom's button
        // stands), then only when it changes, so a direction the weaver
        // chose on the screen stands until the loom's own button is pressed.
        events.push_back(
            {direction == 1 ? Event::weave_direction : Event::unweave_direction, {}, 0});
        direction_ = direction;
      }
      if (asked_) continue;  // asked again before answering: one answer does
      asked_ = true;
      if (held_) {
        out_ += lift_bytes(*held_);
        held_.reset();
        asked_ = false;
      } else {
        events.push_back({Event::want_pick, {}, 0});
      }
    }
    junk.flush(events);
    return events;
  }

  std::string set_lift(const std::vector<bool>& lifted) override {
    auto shed = loom_shed(lifted);
    if (!asked_) {
      held_ = shed;
      return {};
    }
    asked_ = false;
    return lift_bytes(shed);
  }

 private:
  static std::string lift_bytes(const std::vector<bool>& shed) {
    std::size_t n = shed.size() / 8;
    std::string out(n, '\0');
    for (std::size_t i = 0; i < shed.size(); ++i)
      if (shed[i]) {
        std::size_t byte = n - 1 - i / 8;
        out[byte] = static_cast<char>(static_cast<unsigned char>(out[byte]) | (0x80 >> (i % 8)));
      }
    return out;
  }

  bool asked_ = false;
  int direction_ = 0;  // 0: not told yet, 1 weaving, 2 unweaving
};

}  // namespace

std::unique_ptr<Driver> make_toika(const Config& c) { return std::make_unique<Toika>(c); }

}  // namespace volan::loom
