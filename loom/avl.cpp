// AVL Compu-Dobby I, II and III: two-byte messages from the loom, each ended
// by 0x03 (0x7f: the reset done, 0x62: the arms down, 0x61: the arms up). A
// lift is a byte for each four harnesses, 0x10 * (group + 1) | the group's
// four bits (its first harness the lowest bit), then 0x07. The solenoids
// are set while the arms are down; the loom takes them as the arms rise.
//
// Compu-Dobby IV: text. Its messages sit in <...> (any case; line ends in
// between passed over); the greeting tells the harnesses and the dobby,
// "<password:>" is answered "chico\r", every command ("clear\r",
// "pick 1,3\r", "close\r") waits for the "<ready>" of the one before.
#include <algorithm>
#include <deque>

#include "loom/protocols.h"
#include "loom/shed.h"
#include "os/capitals.h"

namespace volan::loom {

namespace {

constexpr char reset_done = '\x7f';
constexpr char arms_down = '\x62';
constexpr char arms_up = '\x61';
constexpr char end_of_message = '\x03';

class CompuDobby : public ShedDriver {
 public:
  using ShedDriver::ShedDriver;

  std::string start() override { return "\x0f\x03"; }
  std::string quiet() override { return answered_ ? std::string() : start(); }
  std::string stop() override { return "\x0f\x07"; }

  std::vector<Event> feed(std::string_view bytes) override {
    std::vector<Event> events;
    JunkCount junk;
    for (char c : bytes) {
      if (c != end_of_message) {
        if (have_code_) ++junk.count;  // only the byte before 0x03 counts
        code_ = c;
        have_code_ = true;
        continue;
      }
      if (!have_code_) {
        ++junk.count;
        continue;
      }
      have_code_ = false;
      if (code_ == reset_done) {
        if (!answered_) {
          junk.flush(events);
          events.push_back({Event::info, "READY", 0});
        }
        answered_ = true;
      } else if (code_ == arms_down && answered_) {
        junk.flush(events);
        if (!down_) {
          down_ = true;
          if (held_) {
            out_ += lift_bytes(*held_);
            held_.reset();
          } else {
            events.push_back({Event::want_pick, {}, 0});
          }
        }
      } else if (code_ == arms_up && answered_) {
        down_ = false;
      } else if (code_ == arms_down || code_ == arms_up) {
        // The loom's own, before its reset is answered: passed over, not junk.
      } else {
        junk.count += 2;
      }
    }
    junk.flush(events);
    return events;
  }

  std::string set_lift(const std::vector<bool>& lifted) override {
    auto shed = loom_shed(lifted);
    if (!down_) {
      held_ = shed;
      return {};
    }
    held_.reset();
    return lift_bytes(shed);
  }

 private:
  static std::string lift_bytes(const std::vector<bool>& shed) {
    std::string out;
    for (std::size_t group = 0; group * 4 < shed.size(); ++group) {
      int nibble = 0;
      for (std::size_t k = 0; k < 4 && group * 4 + k < shed.size(); ++k)
        if (shed[group * 4 + k]) nibble |= 1 << k;
      out.push_back(static_cast<char>(0x10 * (group + 1) | nibble));
    }
    out.push_back('\x07');
    return out;
  }

  bool down_ = false;
  bool have_code_ = false;
  char code_ = 0;
};

class CompuDobbyIV : public ShedDriver {
 public:
  using ShedDriver::ShedDriver;

  std::string start() override { return "\r"; }
  std::string quiet() override { return answered_ ? std::string() : start(); }
  // A negative dobby lowers the harnesses it is told: all of them are,
  // so that none is left raised.
  std::string stop() override {
    bool negative = loom_negative_.value_or(config_.negative);
    std::string all;
    for (int h = 1; negative && h <= harnesses_; ++h)
      all += (all.empty() ? "pick " : ",") + std::to_string(h);
    return "clear\r" + (all.empty() ? std::string() : all + "\r") + "close\r";
  }

  std::vector<Event> feed(std::string_view bytes) override {
    std::vector<Event> events;
    JunkCount junk;
    for (char c : bytes) {
      if (c == '\r' || c == '\n') continue;
      if (!in_message_) {
        if (c == '<') {
          in_message_ = true;
          message_.clear();
        } else {
          ++junk.count;
        }
        continue;
      }
      if (c == '<') {  // a message cut short: what came is passed over
        junk.count += static_cast<int>(message_.size()) + 1;
        message_.clear();
        continue;
      }
      if (c != '>') {
        if (message_.size() >= 200) {
          junk.count += static_cast<int>(message_.size()) + 2;
          in_message_ = false;
          continue;
        }
        message_.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        continue;
      }
      in_message_ = false;
      if (!handle(message_, events)) {
        junk.count += static_cast<int>(message_.size()) + 2;
        continue;
      }
      junk.flush(events);
      // Each message may free the line for the next command: one "<ready>"
      // lets one command go, however the bytes came.
      out_ += next_command();
    }
    junk.flush(events);
    return events;
  }

  std::string set_lift(const std::vector<bool>& lifted) override {
    auto shed = loom_shed(lifted);
    if (!down_ || !logged_in_) {
      held_ = shed;
      return {};
    }
    held_.reset();
    queue_lift(shed);
    return next_command();
  }

 private:
  // One message from the loom (lower case, without < and >): whether it is
  // one of the protocol's.
  bool handle(const std::string& m, std::vector<Event>& events) {
    if (m.starts_with("compu-dobby iv,")) {
      int shafts = 0;
      std::size_t i = 15;
      while (i < m.size() && m[i] == ' ') ++i;
      while (i < m.size() && m[i] >= '0' && m[i] <= '9' && shafts < 1000)
        shafts = shafts * 10 + (m[i++] - '0');
      if (shafts >= 4 && shafts <= 40 && shafts % 4 == 0) harnesses_ = shafts;
      answered_ = true;
      bool negative = m.find("neg dobby") != std::string::npos;
      loom_negative_ = negative;
      events.push_back({Event::info,
                        "COMPU-DOBBY IV, " + std::to_string(harnesses_) + " HARNESSES, " +
                            (negative ? "NEGATIVE" : "POSITIVE") + " DOBBY",
                        harnesses_});
      return true;
    }
    if (m == "password:") {
      answered_ = true;
      commands_.push_front("chico\r");
      ready_ = true;  // the password is sent before any queued command
      return true;
    }
    if (m == "ready") {
      ready_ = true;
      if (!logged_in_) {
        logged_in_ = true;
        answered_ = true;
        events.push_back({Event::info, "READY", harnesses_});
        if (down_ && held_) {
          queue_lift(*held_);
          held_.reset();
        }
      }
      return true;
    }
    if (m == "down") {
      if (!down_) {
        down_ = true;
        if (!logged_in_) {
        } else if (held_) {
          queue_lift(*held_);
          held_.reset();
        } else {
          events.push_back({Event::want_pick, {}, 0});
        }
      }
      return true;
    }
    if (m == "up" || m == "arm null") {
      down_ = false;
      return true;
    }
    if (m == "what") {
      events.push_back({Event::error, "THE LOOM DID NOT UNDERSTAND A COMMAND", 0});
      ready_ = true;
      return true;
    }
    if (m.starts_with("error")) {
      std::string text = os::upper(m);
      events.push_back({Event::error, text, 0});
      ready_ = true;
      return true;
    }
    return false;
  }

  // A lift not sent yet gives way to the newer one.
  void queue_lift(const std::vector<bool>& shed) {
    std::erase_if(commands_,
                  [](const std::string& c) { return c == "clear\r" || c.starts_with("pick "); });
    commands_.push_back("clear\r");
    std::string pick;
    for (std::size_t i = 0; i < shed.size(); ++i)
      if (shed[i]) pick += (pick.empty() ? "pick " : ",") + std::to_string(i + 1);
    if (!pick.empty()) commands_.push_back(pick + "\r");
  }

  std::string next_command() {
    if (!ready_ || commands_.empty()) return {};
    ready_ = false;
    std::string c = commands_.front();
    commands_.pop_front();
    return c;
  }

  bool in_message_ = false;
  std::string message_;
  bool down_ = false;
  bool ready_ = false;
  bool logged_in_ = false;
  std::deque<std::string> commands_;
  std::optional<bool> loom_negative_;  // as the greeting says
};

}  // namespace

std::unique_ptr<Driver> make_compu_dobby(const Config& c) {
  if (c.kind == Kind::avl_cd4) return std::make_unique<CompuDobbyIV>(c);
  return std::make_unique<CompuDobby>(c);
}

}  // namespace volan::loom
