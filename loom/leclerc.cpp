// The Leclerc WeaveBird: 9600 baud; every message both ways is ESC, a
// letter, its data, CR. To the loom: "I" and four bytes (harnesses 1 to 8
// first, the lowest harness the lowest bit) the next shed, "E" energise the
// solenoids, "R" release them, "Q" the state. From it: "?" started, "C" a
// cycle done (the shed closed: the next pick wanted), "T" timed out (the
// shed not opened in time), "S" and a state byte (1 energised, 2 the shed
// opening, 4 the shed closed, 8 timed out). A shed may be set only while
// the shed is closed and the solenoids are not energised, and the
// solenoids released only while the shed is closed: after a timeout the
// state is asked until the shed is known to be closed. A jump while the
// solenoids hold a shed not yet opened releases them and sets the new one.
#include "loom/protocols.h"
#include "loom/shed.h"

namespace volan::loom {

namespace {

constexpr char esc = '\x1b';
constexpr char cr = '\r';

class Leclerc : public ShedDriver {
 public:
  using ShedDriver::ShedDriver;

  std::string start() override { return command("Q"); }
  // Unanswered, or waiting on a timed-out or open shed, or on one to set
  // anew: ask its state again.
  std::string quiet() override {
    return !answered_ || !closed_ || (energised_ && held_) ? command("Q") : std::string();
  }
  // Energised solenoids are let go at the end only while the shed is said
  // to be closed; otherwise the loom lets them go itself when it times out.
  std::string stop() override {
    return (energised_ || release_due_) && told_closed_ ? command("R") : std::string();
  }

  std::vector<Event> feed(std::string_view bytes) override {
    std::vector<Event> events;
    JunkCount junk;
    for (char c : bytes) {
      message_.push_back(c);
      if (message_.size() == 1) {
        if (c != esc) {
          ++junk.count;
          message_.clear();
        }
        continue;
      }
      // "S" carries one data byte, which may be a CR; the rest end at CR.
      bool status = message_[1] == 'S';
      if (status ? message_.size() < 4 : c != cr) {
        if (message_.size() > 64) {
          junk.count += static_cast<int>(message_.size());
          message_.clear();
        }
        continue;
      }
      if (status && c != cr) {
        junk.count += static_cast<int>(message_.size());
        message_.clear();
        continue;
      }
      junk.flush(events);
      handle(message_, events);
      message_.clear();
    }
    junk.flush(events);
    return events;
  }

  std::string set_lift(const std::vector<bool>& lifted) override {
    held_ = loom_shed(lifted);
    if (closed_ && !energised_ && !release_due_) return send_held();
    // Energised, or the shed's state not known: whether the shed is closed
    // (still to be opened, or the cycle over) decides.
    return answered_ ? command("Q") : std::string();
  }

 private:
  static std::string command(std::string_view c) {
    return std::string(1, esc) + std::string(c) + cr;
  }

  std::string send_held() {
    auto word = bits(*held_);
    last_ = std::move(held_);
    held_.reset();
    std::string shed;
    for (int i = 0; i < 4; ++i) shed.push_back(static_cast<char>((word >> (8 * i)) & 0xff));
    energised_ = true;
    told_closed_ = false;
    return command("I" + shed) + command("E");
  }

  void handle(const std::string& m, std::vector<Event>& events) {
    answered_ = true;
    char code = m[1];
    if (code == 'C') {
      closed_ = told_closed_ = true;
      energised_ = false;
      release_if_due(events);
      if (held_)
        out_ += send_held();
      else
        events.push_back({Event::want_pick, {}, 0});
    } else if (code == 'T') {
      // The shed was not opened in time: the pick was not woven. It is
      // released and set again once the loom says its shed is closed.
      energised_ = false;
      closed_ = told_closed_ = false;
      timed_out(events);
      out_ += command("Q");
    } else if (code == 'S') {
      auto state = static_cast<unsigned char>(m[2]);
      closed_ = told_closed_ = (state & 4) != 0;
      energised_ = (state & 1) != 0;
      if (state & 8) timed_out(events);
      if (!closed_) return;
      if (energised_ && held_) release_due_ = true;  // a jump before the shed opened
      release_if_due(events);
      if (!energised_ && held_) out_ += send_held();
    }
    // "?" (started) and the firmware's own greeting need nothing.
  }

  void timed_out(std::vector<Event>& events) {
    if (!timed_out_) events.push_back({Event::error, "TIMED OUT", 0});
    timed_out_ = true;
    release_due_ = true;
    if (last_ && !held_) held_ = last_;
  }

  // The solenoids let go (the shed is closed): the loom's timeout is over.
  void release_if_due(std::vector<Event>& events) {
    if (!release_due_) return;
    release_due_ = false;
    energised_ = false;
    out_ += command("R");
    if (timed_out_) clear_error(events);
  }

  void clear_error(std::vector<Event>& events) {
    timed_out_ = false;
    events.push_back({Event::error_cleared, {}, 0});
  }

  std::string message_;
  bool closed_ = false;
  bool energised_ = false;
  bool timed_out_ = false;
  bool release_due_ = false;  // an R to send once the shed is closed
  bool told_closed_ = false;  // the loom said its shed closed since it was last energised
  std::optional<std::vector<bool>> last_;
};

}  // namespace

std::unique_ptr<Driver> make_leclerc(const Config& c) { return std::make_unique<Leclerc>(c); }

}  // namespace volan::loom
