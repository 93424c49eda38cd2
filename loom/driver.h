// The looms the weaving screen drives: their configuration (loom.conf), the
// serial settings each takes, and a driver per loom. A driver is plain code:
// bytes the loom sent go in, events and bytes to send come out; it does no
// I/O and reads no clock, so a table of bytes tests it. link.h carries the
// bytes, session.h joins the two and retries a loom that went away.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace volan::loom {

enum class Kind {
  none,          // the weaver treadles or lifts by hand and presses a key for each pick
  avl_cd1,       // AVL Compu-Dobby I
  avl_cd2,       // AVL Compu-Dobby II and III
  avl_cd4,       // AVL Compu-Dobby IV (serial, or the network by host and port)
  seguin,        // Séguin dobby
  toika,         // Toika ES
  leclerc,       // Leclerc WeaveBird
  arm_patronic,  // ARM Patronic
  arm_designer,  // ARM Designer
};

// Every kind, in the order the configuration question lists them.
inline constexpr Kind all_kinds[] = {Kind::none,    Kind::avl_cd1,      Kind::avl_cd2,
                                     Kind::avl_cd4, Kind::seguin,       Kind::toika,
                                     Kind::leclerc, Kind::arm_patronic, Kind::arm_designer};

// The kind's name in loom.conf and on the command line ("avl-cd2"), and the
// kind a name gives (nullopt for a name no loom has).
std::string_view name_of(Kind);
std::optional<Kind> kind_named(std::string_view);
// The loom as a weaver knows it ("AVL COMPU-DOBBY II/III").
std::string_view title_of(Kind);

struct Config {  // loom.conf, and the volan-loom options over it
  Kind kind = Kind::none;
  std::string device;       // /dev/ttyUSB0 or /dev/serial/by-id/...
  std::string host;         // the Compu-Dobby IV over the network (host set: device unused)
  int port = 0;             // 0: the loom's own port (23)
  int harnesses = 0;        // the loom's shafts; 0: as the draft
  bool negative = false;    // a negative (sinking-shed) dobby: sent the complement
  bool end1_right = false;  // warp end 1 on the right (the threading shown from the right)
  bool operator==(const Config&) const = default;
};

// loom.conf as text, one `key value` a line (a line starting `#` is a comment):
//   loom avl-cd2 / device /dev/ttyUSB0 / host 169.254.128.3 / port 23 /
//   harnesses 16 / dobby positive|negative / end1 left|right
// A refusal names the line ("LINE 3: NO LOOM IS CALLED \"AVL\"").
std::variant<Config, std::string> parse_config(std::string_view text);
std::string format_config(const Config&);

// The harness count the loom is driven with: `harnesses` raised to what the
// loom takes (a multiple of 4 on an AVL, of 8 on a Toika); 0 stays 0.
int harnesses_taken(Kind, int harnesses);
// The most harnesses the loom can have (the protocol's limit).
int most_harnesses(Kind);

// How the loom is wired: the serial line's speed, parity ('N', 'E', 'O'),
// data bits and stop bits. tcp: the loom is reached over the network.
struct LinkSettings {
  int baud = 9600;
  char parity = 'N';
  int data_bits = 8;
  int stop_bits = 1;
  bool tcp = false;
  int default_port = 0;
};
LinkSettings link_settings(const Config&);

struct Event {  // what the loom said
  enum Type {
    want_pick,          // the loom is ready for the next pick: advance, then set_lift
    weave_direction,    // the loom's own switch says weave (forward)
    unweave_direction,  // ... says unweave
    error,              // an error state, `text` as the loom names it
    error_cleared,      // the error state is over
    junk,               // bytes that are not the protocol, `count` of them, passed over
    info,               // the loom greeted, told its harnesses (`count`), or the like
  } type;
  std::string text;
  int count = 0;
  bool operator==(const Event&) const = default;
};

// One loom's protocol. The weaving screen calls set_lift with the shed of
// the pick to weave next: at the start, after each want_pick (having moved
// on a pick), and whenever the weaver moves to another pick. The driver
// sends it when the protocol allows: at once, or when the loom next asks,
// in which case that ask is answered with it and gives no want_pick (the
// weaver's choice is woven before the weaving moves on).
class Driver {
 public:
  virtual ~Driver() = default;
  // Bytes to send when the link opens (a reset, a status request).
  virtual std::string start() = 0;
  // The bytes the loom sent (any split); the events in them, in order.
  virtual std::vector<Event> feed(std::string_view bytes) = 0;
  // The shed of the next pick, harness 1 first, true = lifted, as on a
  // rising shed; shorter than the loom is fine (the rest stay down). A
  // negative dobby is sent the complement. Returns the bytes to write now.
  virtual std::string set_lift(const std::vector<bool>& lifted) = 0;
  // Bytes that became due since (after feed: a held lift, a next command).
  virtual std::string pending_output() = 0;
  // The direction the weaver chose on the screen: bytes that tell the loom,
  // or none where the loom has no such command.
  virtual std::string set_direction(bool weaving) = 0;
  // The loom has said nothing for a while (the session calls this every few
  // seconds of silence): bytes to send again, such as an unanswered reset.
  virtual std::string quiet() = 0;
  // Bytes to send before the link is closed (the solenoids let go).
  virtual std::string stop() = 0;
  // Whether the loom has answered at all since start().
  virtual bool answered() const = 0;
  // Whether the loom answers what the host sends it (a reset, a state
  // asked); one that speaks only when the weaver weaves (a Toika, a
  // Designer) is silent until then, and that is no fault.
  virtual bool answers_the_host() const { return true; }
  // The loom has its own weave/unweave switch (its direction events rule).
  virtual bool direction_from_loom() const = 0;
  // The harness count the lift is sent for (a Compu-Dobby IV tells it).
  virtual int harnesses() const = 0;
};

// The driver for the configured loom (Kind::none: one that sends nothing).
std::unique_ptr<Driver> make_driver(const Config&);

}  // namespace volan::loom
