// The ARM looms.
//
// Patronic: 4800 baud, 7 data bits, even parity, 1 stop bit; lines ended by
// CR. Opened with "M)D14.50K0AB", closed with "M)D14.50K0". A lift is two
// lines, "M)D14.54K0" and harnesses 1-8 as two hex digits, then
// "M)D14.52K0" and harnesses 9-16 and 17-24 (the first harness of each
// eight the highest bit). The loom accepts a command with a line and an
// empty line (CR CR), then says 'Q' once the pick is woven (send the next)
// or 'Z' when it is to be woven again (send it again). A pick not accepted
// is sent again after a few seconds of silence.
//
// Designer: 2400 baud, 8 data bits, no parity, 2 stop bits. The loom says
// '1' while the shed is closed and '0' once it opens; a lift (STX and three
// bytes, the lowest bits first, harness 1 the highest bit of the loom's
// count) may be sent only while the shed is closed, and it is woven when
// the shed has opened and closed again.
#include <cstdio>

#include "loom/protocols.h"
#include "loom/shed.h"

namespace volan::loom {

namespace {

class Patronic : public ShedDriver {
 public:
  using ShedDriver::ShedDriver;

  std::string start() override {
    state_ = State::opening;
    return "M)D14.50K0AB\r";
  }
  // Unanswered: opened again. A pick sent and not accepted (the reply lost,
  // or not the empty line that accepts): sent again, before it is woven.
  std::string quiet() override {
    if (!answered_) return start();
    if (state_ == State::accepting)
      return send(held_ ? *held_ : last_.value_or(std::vector<bool>{}));
    return {};
  }
  std::string stop() override { return "M)D14.50K0\r"; }

  std::vector<Event> feed(std::string_view bytes) override {
    std::vector<Event> events;
    JunkCount junk;
    for (char c : bytes) {
      switch (state_) {
        case State::opening:
        case State::accepting:
          // The reply line is passed over; an empty line after it accepts.
          if (c == '\r') {
            if (after_cr_)
              accepted(events);
            else
              after_cr_ = true;
          } else {
            after_cr_ = false;
          }
          break;
        case State::weaving:
          if (c == 'Q' || c == 'Z') {
            junk.flush(events);
            state_ = State::idle;
            if (c == 'Z') {
              events.push_back({Event::info, "PICK TO BE WOVEN AGAIN", 0});
              if (!held_) held_ = last_;
            }
            if (held_)
              out_ += send(*held_);
            else
              events.push_back({Event::want_pick, {}, 0});
          } else if (c != '\r') {
            ++junk.count;
          }
          break;
        case State::idle:
          if (c != '\r') ++junk.count;
          break;
      }
    }
    junk.flush(events);
    return events;
  }

  std::string set_lift(const std::vector<bool>& lifted) override {
    held_ = loom_shed(lifted);
    if (state_ != State::idle) return {};
    return send(*held_);
  }

 private:
  enum class State { opening, accepting, weaving, idle };

  void accepted(std::vector<Event>& events) {
    after_cr_ = false;
    if (state_ == State::opening) {
      answered_ = true;
      events.push_back({Event::info, "READY", 0});
      state_ = State::idle;
      if (held_) out_ += send(*held_);
    } else {
      state_ = State::weaving;
    }
  }

  std::string send(std::vector<bool> shed) {  // a copy: it may be the held lift
    last_ = shed;
    held_.reset();
    state_ = State::accepting;
    after_cr_ = false;
    auto byte = [&](std::size_t first) {
      unsigned v = 0;
      for (std::size_t k = 0; k < 8; ++k)
        if (first + k < shed.size() && shed[first + k]) v |= 0x80u >> k;
      return v;
    };
    char line[64];
    std::snprintf(line, sizeof line, "M)D14.54K0%02X\rM)D14.52K0%02X%02X\r", byte(0), byte(8),
                  byte(16));
    return line;
  }

  State state_ = State::opening;
  bool after_cr_ = false;
  std::optional<std::vector<bool>> last_;
};

class Designer : public ShedDriver {
 public:
  explicit Designer(const Config& c) : ShedDriver(c) {}

  std::string start() override { return {}; }
  bool answers_the_host() const override { return false; }

  std::vector<Event> feed(std::string_view bytes) override {
    std::vector<Event> events;
    JunkCount junk;
    for (char c : bytes) {
      if (c != '0' && c != '1') {
        ++junk.count;
        continue;
      }
      junk.flush(events);
      answered_ = true;
      if (c == '0') {
        if (closed_ && sent_) opened_ = true;
        closed_ = false;
        continue;
      }
      if (closed_) continue;  // told again: nothing changed
      closed_ = true;
      if (opened_) {  // the pick sent was woven
        opened_ = false;
        sent_ = false;
        if (!held_) events.push_back({Event::want_pick, {}, 0});
      }
      if (held_) out_ += send(*held_);
    }
    junk.flush(events);
    return events;
  }

  std::string set_lift(const std::vector<bool>& lifted) override {
    held_ = loom_shed(lifted);
    if (!closed_) return {};
    return send(*held_);
  }

 private:
  std::string send(std::vector<bool> shed) {  // a copy: it may be the held lift
    held_.reset();
    sent_ = true;
    std::uint32_t word = 0;
    std::size_t n = shed.size();
    for (std::size_t k = 0; k < n && k < 24; ++k)
      if (shed[k]) word |= std::uint32_t{1} << (n - 1 - k);
    std::string out = "\x02";
    for (int i = 0; i < 3; ++i) out.push_back(static_cast<char>((word >> (8 * i)) & 0xff));
    return out;
  }

  bool closed_ = false;
  bool opened_ = false;
  bool sent_ = false;
};

}  // namespace

std::unique_ptr<Driver> make_arm(const Config& c) {
  if (c.kind == Kind::arm_patronic) return std::make_unique<Patronic>(c);
  return std::make_unique<Designer>(c);
}

}  // namespace volan::loom
