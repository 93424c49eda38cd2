// The weaving on every simulated loom, end to end: a draft's sequence
// through the weaver, the loom library's session and link, a pseudo-terminal
// (or TCP) and the simulator, which records every lift it is sent.
#include <gtest/gtest.h>
#include <poll.h>

#include <filesystem>

#include "console/testing/temp_folder.h"
#include "loom/testing/simulator.h"
#include "weaving/fixtures_test.h"
#include "weaving/weaver.h"

namespace volan::weaving {
namespace {

using loom::testing::SimulatedLoom;

// The weaver's loom: the test's session, which the test also polls.
class SessionRef : public LoomPort {
 public:
  explicit SessionRef(loom::Session& s) : s_(s) {}
  std::vector<loom::Event> poll() override { return s_.poll(); }
  void set_lift(const std::vector<bool>& lifted) override { s_.set_lift(lifted); }
  void set_direction(bool weaving) override { s_.set_direction(weaving); }
  std::string status() const override { return s_.status(); }
  bool direction_from_loom() const override { return s_.direction_from_loom(); }
  int harnesses() const override { return s_.harnesses(); }

 private:
  loom::Session& s_;
};

// Six picks on eight harnesses, a straight draw.
draft::Draft liftplan() {
  draft::Draft d =
      fixtures::make(8, 0, {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8}, {}, {}, {});
  for (const char* p : {"11000011", "01100110", "00111100", "10011001", "11110000", "00001111"}) {
    draft::Mask m = 0;
    for (int h = 0; h < 8; ++h)
      if (p[h] == '1') m |= draft::Mask{1} << h;
    d.picks.push_back(m);
  }
  return d;
}

// A lift as the loom took it, its first eight harnesses ("11000011").
std::string taken(const loom::testing::Shed& s) { return loom::testing::text_of(s).substr(0, 8); }

std::string complement(std::string s) {
  for (char& c : s) c = c == '1' ? '0' : '1';
  return s;
}

struct AtLoom {
  SimulatedLoom loom;
  loom::Session session;
  SessionRef port{session};
  Weaver weaver;

  AtLoom(loom::Kind kind, const std::string& device, bool tcp, bool negative, const draft::Draft& d,
         Extras extras = {})
      : loom(kind, 8, device, tcp),
        session(configured(loom.config(), negative)),
        weaver(d, Place{{}, true, false, extras}, &port) {
    weaver.begin();
  }
  static loom::Config configured(loom::Config c, bool negative) {
    c.negative = negative;
    return c;
  }

  // Polls the session (the weaver takes its events) and the loom until
  // `done`, or a generous deadline on a loaded machine.
  bool until(const std::function<bool()>& done) {
    return loom::testing::exchange(
        session, loom, [&](const loom::Event& e) { weaver.take({e}); }, done);
  }
  bool ready() {
    loom::Kind k = session.config().kind;
    bool handshake = k != loom::Kind::toika && k != loom::Kind::arm_designer;
    return until([&] { return session.connected() && (!handshake || session.answered()); });
  }
  // The loom weaves picks until it has been sent `count` lifts in all.
  bool weave_to(std::size_t count) {
    for (std::size_t n = loom.lifts().size() + 1; n <= count; ++n) {
      loom.weave_pick();
      if (!until([&] { return loom.lifts().size() >= n; })) return false;
      settle();
    }
    return true;
  }
  // On until two rounds pass with nothing for the loom: a lift may come in
  // more than one command (a Compu-Dobby IV's clear, then its pick), or at
  // once rather than at the next ask.
  void settle() {
    int quiet = 0;
    for (int round = 0; round < 500 && quiet < 2; ++round) {
      weaver.take(session.poll());
      quiet = loom.pump() ? 0 : quiet + 1;
      pollfd p{session.fd(), POLLIN, 0};
      ::poll(&p, session.fd() >= 0 ? 1 : 0, 5);
    }
  }
  std::vector<std::string> lifts() const {
    std::vector<std::string> out;
    for (const auto& s : loom.lifts()) out.push_back(taken(s));
    return out;
  }
};

struct Case {
  loom::Kind kind;
  bool tcp;
  bool negative;
};

class EveryLoom : public test_support::InTempFolder, public ::testing::WithParamInterface<Case> {
 protected:
  std::string device() const { return path("ttyLOOM"); }
};

TEST_P(EveryLoom, TwoRepeatsLiftedAsTheLiftplanPickByPick) {
  const Case c = GetParam();
  AtLoom at(c.kind, device(), c.tcp, c.negative, liftplan());
  ASSERT_TRUE(at.ready()) << at.session.status();
  ASSERT_TRUE(at.weave_to(12)) << at.loom.lifts().size() << " " << at.session.status();
  std::vector<std::string> expected;
  for (int r = 0; r < 2; ++r)
    for (const char* p : {"11000011", "01100110", "00111100", "10011001", "11110000", "00001111"})
      expected.push_back(c.negative ? complement(p) : p);
  EXPECT_EQ(at.lifts(), expected);
  EXPECT_EQ(at.weaver.place().step, (Step{Step::pattern, 2, 5}));
  EXPECT_EQ(at.loom.refused(), 0);
  at.session.close();
}

TEST_P(EveryLoom, TabbyAndSeparatorPicksBetween) {
  const Case c = GetParam();
  AtLoom at(c.kind, device(), c.tcp, c.negative, liftplan(), {true, true});
  ASSERT_TRUE(at.ready()) << at.session.status();
  ASSERT_TRUE(at.weave_to(15)) << at.loom.lifts().size() << " " << at.session.status();
  // The straight draw's tabby: the odd harnesses, then the even ones; the
  // repeat's end with every harness down.
  std::vector<std::string> expected = {"11000011", "10101010", "01100110", "01010101", "00111100",
                                       "10101010", "10011001", "01010101", "11110000", "10101010",
                                       "00001111", "01010101", "00000000", "11000011", "10101010"};
  if (c.negative)
    for (auto& e : expected) e = complement(e);
  EXPECT_EQ(at.lifts(), expected);
  at.session.close();
}

INSTANTIATE_TEST_SUITE_P(
    Looms, EveryLoom,
    ::testing::Values(
        Case{loom::Kind::avl_cd1, false, false}, Case{loom::Kind::avl_cd2, false, true},
        Case{loom::Kind::avl_cd4, false, false}, Case{loom::Kind::avl_cd4, true, true},
        Case{loom::Kind::seguin, false, false}, Case{loom::Kind::seguin, false, true},
        Case{loom::Kind::toika, false, true}, Case{loom::Kind::leclerc, false, false},
        Case{loom::Kind::arm_patronic, false, true}, Case{loom::Kind::arm_designer, false, false}),
    [](const auto& info) {
      std::string n(loom::name_of(info.param.kind));
      for (char& ch : n)
        if (ch == '-') ch = '_';
      return n + (info.param.tcp ? "_tcp" : "") + (info.param.negative ? "_negative" : "");
    });

class OneLoom : public test_support::InTempFolder {
 protected:
  std::string device() const { return path("ttyLOOM"); }
};

TEST_F(OneLoom, UnweavingAndAJump) {
  AtLoom at(loom::Kind::avl_cd2, device(), false, false, liftplan());
  ASSERT_TRUE(at.ready());
  ASSERT_TRUE(at.weave_to(4));  // picks 1 to 4
  at.weaver.set_weaving(false);
  ASSERT_TRUE(at.weave_to(6));  // 3 and 2 taken out
  at.weaver.set_weaving(true);
  ASSERT_TRUE(at.weave_to(8));  // 2 woven again, then 3
  at.weaver.jump(6);
  at.settle();
  ASSERT_TRUE(at.weave_to(10));  // 6 (at once, or at the next ask), then pick 1 of the next repeat
  EXPECT_EQ(at.lifts(),
            (std::vector<std::string>{"11000011", "01100110", "00111100", "10011001", "00111100",
                                      "01100110", "01100110", "00111100", "00001111", "11000011"}));
  EXPECT_EQ(at.weaver.place().step, (Step{Step::pattern, 2, 0}));
}

TEST_F(OneLoom, TheLoomsOwnSwitchIsFollowed) {
  AtLoom at(loom::Kind::seguin, device(), false, false, liftplan());
  ASSERT_TRUE(at.ready());
  ASSERT_TRUE(at.weave_to(3));
  at.loom.press_direction(false);
  ASSERT_TRUE(at.until([&] { return !at.weaver.place().weaving; }));
  ASSERT_TRUE(at.weave_to(4));
  EXPECT_EQ(at.lifts().back(), "01100110");  // pick 2 again, to take pick 2 out
}

TEST_F(OneLoom, PulledOutAndPutBackTheWeavingGoesOnFromTheSamePick) {
  AtLoom at(loom::Kind::toika, device(), false, false, liftplan());
  ASSERT_TRUE(at.ready());
  ASSERT_TRUE(at.weave_to(3));
  at.loom.unplug();
  ASSERT_TRUE(at.until([&] { return !at.session.status().empty(); }));
  EXPECT_EQ(at.session.status().rfind("THE LOOM IS NOT ANSWERING ON " + device(), 0), 0u)
      << at.session.status();
  // The weaver goes on by key meanwhile; nothing waits for the loom.
  at.weaver.next();
  EXPECT_EQ(at.weaver.place().step.pick, 3);
  at.loom.plug();
  ASSERT_TRUE(at.ready()) << at.session.status();
  ASSERT_TRUE(at.weave_to(at.loom.lifts().size() + 1));
  EXPECT_EQ(at.lifts().back(), "10011001");  // pick 4, the one the weaving stood at
  ASSERT_TRUE(at.weave_to(at.loom.lifts().size() + 1));
  EXPECT_EQ(at.lifts().back(), "11110000");
  EXPECT_EQ(at.session.status(), "");
}

TEST_F(OneLoom, JunkIsPassedOverAndNeverWeavesAPick) {
  AtLoom at(loom::Kind::arm_patronic, device(), false, false, liftplan());
  ASSERT_TRUE(at.ready());
  ASSERT_TRUE(at.weave_to(2));
  Place before = at.weaver.place();
  at.loom.send_junk(std::string("\xff\xfe\x01zz\x80", 6));
  ASSERT_TRUE(at.until([&] { return at.weaver.junk() > 0; }));
  EXPECT_EQ(at.weaver.place(), before);
  ASSERT_TRUE(at.weave_to(3));
  EXPECT_EQ(at.lifts().back(), "00111100");
}

TEST_F(OneLoom, ASilentLoomLeavesTheWeavingToTheKeys) {
  AtLoom at(loom::Kind::avl_cd1, device(), false, false, liftplan());
  at.loom.set_silent(true);
  for (int i = 0; i < 5; ++i) {
    at.weaver.take(at.port.poll());  // never waits
    at.weaver.next();
  }
  EXPECT_EQ(at.weaver.place().step.pick, 5);
  EXPECT_FALSE(at.session.answered());
}

}  // namespace
}  // namespace volan::weaving
