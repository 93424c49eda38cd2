// Simulated looms for the tests: each speaks its loom's protocol on the far
// end of a pseudo-terminal pair (the device a symbolic link to its slave
// side, as /dev/serial/by-id names are) or of a TCP socket (the
// Compu-Dobby IV on the network). It answers the host's handshake, asks for
// picks when the test weaves one, reports its button and its errors, and
// records every lift it is sent, and every lift sent when the loom could
// not take it.
//
// Single-threaded tests alternate Session::poll and pump() (exchange(),
// below); a program under test that polls its own session runs the
// simulator in the background (start_background()).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "loom/driver.h"
#include "loom/session.h"
#include "os/posix.h"

namespace volan::loom::testing {

using Shed = std::vector<bool>;

// A shed from text, harness 1 first: "1010" (anything but '1' is down).
Shed shed(std::string_view ones);
std::string text_of(const Shed&);

class SimulatedLoom {
 public:
  // A loom of `kind` with `harnesses` shafts, its device the symbolic link
  // `device` (made, and replaced); for Kind::avl_cd4 with `tcp`, a listening
  // socket on 127.0.0.1 instead (port()).
  SimulatedLoom(Kind kind, int harnesses, std::string device, bool tcp = false);
  ~SimulatedLoom();
  SimulatedLoom(const SimulatedLoom&) = delete;
  SimulatedLoom& operator=(const SimulatedLoom&) = delete;

  // The configuration that reaches this loom.
  Config config() const;
  const std::string& device() const { return device_; }
  int port() const { return port_; }

  // Reads what the host sent and answers; never blocks. Whether anything
  // was read or written.
  bool pump();

  // The weaver weaves a pick: the loom's "ready for the next pick" signal
  // (the arms lowered, a cycle done, an ask for a pick, the shed opened and
  // closed). Each such signal should bring one new lift.
  void weave_pick();
  // The loom's own weave/unweave button (the Séguin, the Toika).
  void press_direction(bool weaving);
  // An error state as the loom reports it (a Séguin's error bit, a
  // Leclerc's timeout, a Compu-Dobby IV's <error ...>), and its end.
  void raise_error(std::string_view text = "solenoid fault");
  void clear_error();
  // Bytes that are not the protocol, sent as they are.
  void send_junk(std::string_view bytes);
  // A silent loom answers nothing and asks nothing.
  void set_silent(bool);
  // The device pulled out (the pty closed, the link removed) and put back.
  void unplug();
  void plug();

  // Every lift sent, decoded to the loom's harnesses as on the wire (a
  // negative dobby's complement as sent).
  std::vector<Shed> lifts() const;
  // Lifts sent while the loom could not take them (the shed open, no pick
  // asked for), and a Leclerc's solenoids released while its shed was
  // open: faults of the host.
  int refused() const;
  // Whether the host said its stop (solenoids released, the link closed).
  bool stopped() const;
  // Everything the host sent, in order.
  std::string received() const;

  // Pumps in a thread of its own until stop_background() or the destructor.
  void start_background();
  void stop_background();

 private:
  void open_line();
  void close_line();
  void say(std::string_view bytes);
  void handle(std::string_view bytes);
  void record(Shed s, bool allowed);
  bool pump_locked();

  Kind kind_;
  int harnesses_;
  std::string device_;
  bool tcp_;
  int port_ = 0;
  os::Fd master_;    // the pty's loom end, or the accepted connection
  os::Fd listener_;  // tcp
  mutable std::mutex mutex_;
  std::thread thread_;
  std::atomic<bool> running_{false};

  std::string in_;  // bytes from the host not handled yet
  std::string received_;
  std::vector<Shed> lifts_;
  int refused_ = 0;
  bool stopped_ = false;
  bool silent_ = false;
  bool weaving_ = true;
  bool error_ = false;
  // The protocol's state.
  bool greeted_ = false;          // the reset answered / logged in
  bool down_ = false;             // AVL arms down
  bool asked_ = false;            // a pick asked for (Toika, Patronic after Q)
  bool energised_ = false;        // Leclerc
  bool closed_ = true;            // Leclerc, Designer: the shed closed
  bool told_closed_ = false;      // Designer: '1' said at least once
  std::optional<Shed> pending_;   // Leclerc: the shed after "I"; CD4 after clear
  std::optional<unsigned> high_;  // Patronic: harnesses 1-8 from the first line
};

// Alternates session polls and loom pumps, handing each event to
// `on_event`, until `done()` or the deadline (generous: machines are
// loaded); whether `done()` came true. Waits on both descriptors between
// rounds, so no round sleeps longer than 20 ms.
bool exchange(Session& session, SimulatedLoom& loom,
              const std::function<void(const Event&)>& on_event, const std::function<bool()>& done,
              std::chrono::milliseconds deadline = std::chrono::milliseconds(20000));

// What the weaving screen does with a session, for the tests: the picks of
// a draft, woven in turn as the loom asks (back a pick when unweaving,
// round at the ends), the loom's direction followed, every event kept.
struct Weaver {
  Session& session;
  std::vector<Shed> picks;
  int index = 0;  // the pick sent last
  bool weaving = true;
  std::vector<Event> events = {};

  void begin() { session.set_lift(picks[static_cast<std::size_t>(index)]); }
  void jump(int to) {
    index = to;
    begin();
  }
  void on_event(const Event& e);
  // Exchanges until the link is open and a loom with a handshake has
  // answered it (one without can be woven on once the line is open).
  bool until_ready(SimulatedLoom& loom);
  // Weaves picks at the loom, one at a time, until it has been sent `count`
  // lifts in all (a Séguin or a Leclerc takes pick 1 before any is woven).
  bool weave_until(SimulatedLoom& loom, std::size_t count);
  // Exchanges until the loom has recorded `count` lifts.
  bool until_lifts(SimulatedLoom& loom, std::size_t count);
};

}  // namespace volan::loom::testing
