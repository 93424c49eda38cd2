// The weaving at the loom without the screen: the draft's sequence, the
// place, and the loom the lifts go to. A move (a key, or the loom asking
// for the next pick) changes the place and sends the lift of the pick now
// to weave; the loom's events come in through `take`. No console: the
// weaving screen draws what it holds, and the tests weave through it on
// simulated looms.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "draft/draft.h"
#include "loom/driver.h"
#include "loom/session.h"
#include "weaving/sequence.h"
#include "weaving/threading.h"

namespace volan::weaving {

// The loom as the weaving holds it (a loom::Session, or a test's loom).
class LoomPort {
 public:
  virtual ~LoomPort() = default;
  virtual std::vector<loom::Event> poll() = 0;
  virtual void set_lift(const std::vector<bool>& lifted) = 0;
  virtual void set_direction(bool weaving) = 0;
  // "" while the loom answers, else the fault in one line.
  virtual std::string status() const = 0;
  virtual bool direction_from_loom() const = 0;
  // The harnesses the loom has said it has (0: it has not said).
  virtual int harnesses() const = 0;
};

// A loom::Session as the weaving's loom.
class SessionPort : public LoomPort {
 public:
  explicit SessionPort(std::unique_ptr<loom::Session> session) : session_(std::move(session)) {}
  std::vector<loom::Event> poll() override { return session_->poll(); }
  void set_lift(const std::vector<bool>& lifted) override { session_->set_lift(lifted); }
  void set_direction(bool weaving) override { session_->set_direction(weaving); }
  std::string status() const override { return session_->status(); }
  bool direction_from_loom() const override { return session_->direction_from_loom(); }
  int harnesses() const override { return session_->harnesses(); }

 private:
  std::unique_ptr<loom::Session> session_;
};

// Why the draft cannot be woven on the configured loom, with the counts
// ("" when it can).
std::string harness_refusal(int draft_harnesses, const loom::Config& loom);

class Weaver {
 public:
  // `loom` may be null (no loom: the weaver presses a key for each pick).
  Weaver(const draft::Draft& draft, Place start, LoomPort* loom);

  const draft::Draft& draft() const { return draft_; }
  const Sequence& sequence() const { return seq_; }
  const Place& place() const { return place_; }
  // The lift of the step now to weave, harness 1 first, true = lifted.
  std::vector<bool> shed() const;
  // Set when the last move brought a weft of another colour (the bell).
  bool colour_changed() const { return colour_changed_; }
  // What the loom last said beyond picks: its error state, junk passed over.
  const std::string& loom_error() const { return loom_error_; }
  long junk() const { return junk_; }
  const std::string& loom_info() const { return loom_info_; }

  // Sends the lift of the place to a loom just opened (at the start, or
  // another loom set): weaving, the pick it is sent is the one woven next.
  void begin();
  // The loom asked for the next pick, or the weaver pressed Space.
  void next();
  void back();
  void jump(int pick);
  void set_weaving(bool weaving);
  void set_extras(Extras extras);
  // Threading: the group's harnesses lifted instead of a pick's (none: the
  // pick's lift again).
  void lift_for_threading(std::optional<draft::Mask> harnesses);

  // Takes the loom's events; whether the place moved.
  bool take(const std::vector<loom::Event>& events);

 private:
  void moved_to(Place p);
  void send(draft::Mask lifted);

  draft::Draft draft_;
  Sequence seq_;
  Place place_;
  LoomPort* loom_;
  std::optional<draft::Rgb> last_weft_;
  bool colour_changed_ = false;
  std::optional<draft::Mask> threading_lift_;
  std::string loom_error_, loom_info_;
  long junk_ = 0;
};

}  // namespace volan::weaving
