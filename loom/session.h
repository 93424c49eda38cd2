// A loom as the weaving screen holds it: the driver over the link, the link
// opened again every few seconds after the device went missing or was
// unplugged, the last lift set again on the new link (the weaving goes on
// from the same pick), and the log. poll() never blocks: the screen calls it
// between keys (Console::read_key_for) and shows status() in one line.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loom/driver.h"
#include "loom/link.h"
#include "loom/log.h"

namespace volan::loom {

class Session {
 public:
  using Clock = std::chrono::steady_clock;
  // How long after a failure the link is opened again, and how long a loom
  // may say nothing before it is reminded (an unanswered reset sent again).
  static constexpr std::chrono::milliseconds retry_interval{3000};
  static constexpr std::chrono::milliseconds quiet_interval{3000};
  // How long an opened loom may stay silent before the status says so, and
  // how long a network connection may take before it is given up and made
  // again (an address nothing answers would hold it for minutes).
  static constexpr std::chrono::milliseconds answer_wait{6000};

  explicit Session(Config config, std::optional<LoomLog> log = std::nullopt);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Reads what the loom sent, writes what is due, opens the link again when
  // its time has come; the events, in order. Kind::none: nothing, ever.
  std::vector<Event> poll(Clock::time_point now = Clock::now());
  // The shed of the next pick (Driver::set_lift), kept for a new link.
  void set_lift(const std::vector<bool>& lifted);
  // The direction chosen on the screen, told to a loom that takes it.
  void set_direction(bool weaving);
  // Sends the stop bytes and closes the link (the destructor does it too).
  void close();

  // "" while the loom answers; else the line to show ("THE LOOM IS NOT
  // ANSWERING ON /dev/ttyUSB0: ...").
  const std::string& status() const { return status_; }
  bool connected() const { return link_.has_value(); }
  // Connected, and the loom has answered (a loom without a handshake: has
  // said anything yet).
  bool answered() const { return link_ && driver_->answered(); }
  // The loom has its own direction switch; the harness count it is driven with.
  bool direction_from_loom() const { return driver_->direction_from_loom(); }
  int harnesses() const { return driver_->harnesses(); }
  // Junk bytes passed over since the session began.
  long junk() const { return junk_; }
  // The descriptor to wait on, or -1 (no link).
  int fd() const { return link_ ? link_->fd() : -1; }
  const Config& config() const { return config_; }

 private:
  void try_open(Clock::time_point now);
  void send(const std::string& bytes);
  void lose(const std::string& why, Clock::time_point now);

  Config config_;
  std::optional<LoomLog> log_;
  std::unique_ptr<Driver> driver_;
  std::optional<Link> link_;
  std::optional<std::vector<bool>> lift_;
  std::optional<bool> weaving_;
  std::string status_;
  bool started_ = false;
  Clock::time_point next_open_{};
  Clock::time_point opened_at_{};
  Clock::time_point connecting_since_{};  // the host's name found, the connection begun
  Clock::time_point last_heard_{};
  Clock::time_point last_reminded_{};
  long junk_ = 0;
};

}  // namespace volan::loom
