// What every driver shares: the lift made ready for the loom (raised to the
// harnesses it takes, complemented for a negative dobby), a lift held until
// the loom may take it, and the output waiting to be written.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "loom/driver.h"

namespace volan::loom {

class ShedDriver : public Driver {
 public:
  explicit ShedDriver(const Config& c) : config_(c), harnesses_(taken(c.harnesses)) {}

  std::string pending_output() override { return std::exchange(out_, {}); }
  std::string set_direction(bool) override { return {}; }
  std::string quiet() override { return {}; }
  std::string stop() override { return {}; }
  bool answered() const override { return answered_; }
  bool direction_from_loom() const override { return false; }
  int harnesses() const override { return harnesses_; }

 protected:
  // The shed as the loom is sent it: one entry a harness of the loom, the
  // harnesses past the draft's never lifted, complemented on a negative dobby.
  std::vector<bool> loom_shed(const std::vector<bool>& lifted) {
    if (harnesses_ == 0) harnesses_ = taken(static_cast<int>(lifted.size()));
    std::vector<bool> shed(static_cast<std::size_t>(harnesses_), false);
    for (std::size_t i = 0; i < shed.size() && i < lifted.size(); ++i) shed[i] = lifted[i];
    if (config_.negative) shed.flip();
    return shed;
  }
  // The count raised to what the loom takes, and no more than it can have
  // (the screen refuses a draft with more; what is past them never goes).
  int taken(int harnesses) const {
    return std::min(harnesses_taken(config_.kind, harnesses), most_harnesses(config_.kind));
  }
  // Harness 1 as bit 0.
  static std::uint64_t bits(const std::vector<bool>& shed) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < shed.size() && i < 64; ++i)
      if (shed[i]) word |= std::uint64_t{1} << i;
    return word;
  }

  Config config_;
  int harnesses_ = 0;
  bool answered_ = false;
  std::optional<std::vector<bool>> held_;  // a lift the loom may not take yet
  std::string out_;
};

// Counts bytes passed over and reports them as one junk event per feed.
struct JunkCount {
  int count = 0;
  void flush(std::vector<Event>& events) {
    if (count > 0) events.push_back({Event::junk, {}, count});
    count = 0;
  }
};

}  // namespace volan::loom
