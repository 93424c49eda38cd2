// The Séguin dobby: 9600 baud, lines ended by a carriage return, each
// starting '='. To the loom: "=C" and the lifted harnesses as eight hex
// digits (harness 1 the lowest bit), "=U0"/"=U1" weave/unweave, "=Q" the
// state. From it: "=s" and its state in hex (1: the shed closed, 4: a
// cycle done, the next pick wanted, 8: an error), "=u0"/"=u1" the
// direction its own button set, "=c" the harnesses it has up. A lift may be
// sent at any time; the loom takes the last one sent at its next cycle.
// (The loom answers "=U" with "=u", so the direction is the loom's.)
#include <cstdio>

#include "loom/line_protocol.h"
#include "loom/protocols.h"

namespace volan::loom {

namespace {

class Seguin : public ShedDriver {
 public:
  using ShedDriver::ShedDriver;

  std::string start() override { return "=Q\r"; }
  std::string quiet() override { return answered_ ? std::string() : start(); }
  bool direction_from_loom() const override { return true; }
  std::string set_direction(bool weaving) override { return weaving ? "=U0\r" : "=U1\r"; }

  std::string set_lift(const std::vector<bool>& lifted) override {
    char word[16];
    std::snprintf(word, sizeof word, "%08llx",
                  static_cast<unsigned long long>(bits(loom_shed(lifted)) & 0xffffffffu));
    return "=C" + std::string(word) + "\r";
  }

  std::vector<Event> feed(std::string_view bytes) override {
    std::vector<Event> events;
    JunkCount junk;
    lines_.feed(bytes, junk, [&](std::string_view line) {
      if (!line.empty() && line.front() == '\n') line.remove_prefix(1);
      if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
      if (!handle(line, events))
        junk.count += static_cast<int>(line.size()) + 1;
      else
        junk.flush(events);
    });
    junk.flush(events);
    return events;
  }

 private:
  bool handle(std::string_view line, std::vector<Event>& events) {
    if (line.size() < 2 || line[0] != '=') return false;
    std::string_view data = line.substr(2);
    switch (line[1]) {
      case 'c':
        if (!hex_value(data)) return false;
        answered_ = true;
        return true;
      case 'v':
        answered_ = true;
        return true;
      case 'u':
        if (data != "0" && data != "1") return false;
        answered_ = true;
        events.push_back({data == "0" ? Event::weave_direction : Event::unweave_direction, {}, 0});
        return true;
      case 's': {
        auto state = hex_value(data);
        if (!state) return false;
        // The first state after the link opened answers "=Q": a pick it
        // wants then is the one set at the start, not a pick woven.
        bool first = !stated_;
        stated_ = true;
        answered_ = true;
        bool error = (*state & 8) != 0;
        if (error != error_) {
          error_ = error;
          events.push_back(error ? Event{Event::error, "THE LOOM IS NOT READY", 0}
                                 : Event{Event::error_cleared, {}, 0});
        }
        if ((*state & 4) && !first) events.push_back({Event::want_pick, {}, 0});
        return true;
      }
      default:
        return false;
    }
  }

  LineSplitter lines_{'\r', 64};
  bool error_ = false;
  bool stated_ = false;
};

}  // namespace

std::unique_ptr<Driver> make_seguin(const Config& c) { return std::make_unique<Seguin>(c); }

}  // namespace volan::loom
