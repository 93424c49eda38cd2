// Each loom's protocol as a table: what the loom says, what the weaving
// screen sets, and the bytes and events that must come of them.
#include "loom/driver.h"

#include <gtest/gtest.h>

#include "loom/testing/simulator.h"

namespace volan::loom {
namespace {

using testing::shed;

// One step: the loom's bytes fed (`loom`), or a lift set (`lift`, harness 1
// first); `sent` the bytes written (now, then pending), `events` what was told.
struct Step {
  std::string loom = {};
  const char* lift = nullptr;
  std::string sent = {};
  std::vector<Event> events = {};
};

Event want() { return {Event::want_pick, {}, 0}; }
Event junk(int n) { return {Event::junk, {}, n}; }
Event info(const char* t, int n = 0) { return {Event::info, t, n}; }
Event error(const char* t) { return {Event::error, t, 0}; }

void run(Kind kind, int harnesses, bool negative, std::string start,
         const std::vector<Step>& steps) {
  Config c;
  c.kind = kind;
  c.harnesses = harnesses;
  c.negative = negative;
  auto d = make_driver(c);
  EXPECT_EQ(d->start(), start);
  int i = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE("step " + std::to_string(i++));
    std::string sent;
    std::vector<Event> events;
    if (s.lift)
      sent = d->set_lift(shed(s.lift));
    else
      events = d->feed(s.loom);
    sent += d->pending_output();
    EXPECT_EQ(sent, s.sent);
    EXPECT_EQ(events, s.events);
  }
}

TEST(CompuDobby, LiftsAreSentWhileTheArmsAreDown) {
  const std::string reset_done("\x7f\x03", 2), down("\x62\x03", 2), up("\x61\x03", 2);
  run(Kind::avl_cd2, 8, false, std::string("\x0f\x03", 2),
      {
          {.lift = "10100000", .sent = ""},  // held: the loom has not answered
          {.loom = reset_done, .events = {info("READY")}},
          {.loom = down, .sent = "\x15\x20\x07"},  // the held pick answers the ask
          {.loom = up},
          {.loom = down, .events = {want()}},
          {.lift = "01000001", .sent = "\x12\x28\x07"},
          {.loom = down},  // told again: one ask
          {.loom = up},
          {.lift = "11110000", .sent = ""},  // the arms are up: held
          {.loom = down, .sent = "\x1f\x20\x07"},
          {.loom = up + down, .events = {want()}},
      });
}

TEST(CompuDobby, ANegativeDobbyIsSentTheComplementOverEveryHarness) {
  run(Kind::avl_cd1, 8, true, std::string("\x0f\x03", 2),
      {
          {.loom = std::string("\x7f\x03\x62\x03", 4), .events = {info("READY"), want()}},
          // A 4-harness draft on 8 harnesses: harnesses 5 to 8 never rise.
          {.lift = "1000", .sent = "\x1e\x2f\x07"},
      });
}

TEST(CompuDobby, JunkIsPassedOverAndNeverAsksForAPick) {
  run(Kind::avl_cd2, 4, false, std::string("\x0f\x03", 2),
      {
          {.loom = std::string("xy\x7f\x03", 4), .events = {junk(2), info("READY")}},
          {.loom = std::string("\x55\x03", 2), .events = {junk(2)}},
          {.loom = std::string("\x03\x03", 2), .events = {junk(2)}},
          {.loom = std::string("\x62", 1)},  // split anywhere
          {.loom = std::string("\x03", 1), .events = {want()}},
      });
}

TEST(CompuDobby, ArmsMovedBeforeTheResetIsAnsweredAreNoJunk) {
  run(Kind::avl_cd2, 4, false, std::string("\x0f\x03", 2),
      {
          {.loom = std::string("\x62\x03\x61\x03", 4)},  // treadled while the loom resets
          {.loom = std::string("\x7f\x03", 2), .events = {info("READY")}},
          {.loom = std::string("\x62\x03", 2), .events = {want()}},
      });
}

TEST(CompuDobbyIV, LogsInThenSendsEachCommandAfterTheLastIsReady) {
  run(Kind::avl_cd4, 0, false, "\r",
      {
          {.lift = "1010", .sent = ""},
          {.loom = "<Compu-Dobby IV, 16H, Pos Dobby, HW A.1, FW 0.1.0>\n\r<Password:>",
           .sent = "chico\r",
           .events = {info("COMPU-DOBBY IV, 16 HARNESSES, POSITIVE DOBBY", 16)}},
          {.loom = "<ready>", .events = {info("READY", 16)}},
          {.loom = "<down>", .sent = "clear\r"},
          {.loom = "<ready>", .sent = "pick 1,3\r"},
          {.loom = "<ready>"},
          {.loom = "<up><down>", .events = {want()}},
          {.lift = "0000", .sent = "clear\r"},  // nothing lifted: the clear alone
          {.loom = "<ready><Error: shaft jam>", .events = {error("ERROR: SHAFT JAM")}},
          {.loom = "noise<up>", .events = {junk(5)}},
      });
}

TEST(CompuDobbyIV, ANegativeDobbyIsLeftWithEveryHarnessDown) {
  // A negative dobby lowers the harnesses it is told: all of them, before the close.
  Config c;
  c.kind = Kind::avl_cd4;
  c.harnesses = 8;
  c.negative = true;
  EXPECT_EQ(make_driver(c)->stop(), "clear\rpick 1,2,3,4,5,6,7,8\rclose\r");
  c.negative = false;
  EXPECT_EQ(make_driver(c)->stop(), "clear\rclose\r");
  // The loom's own word on its dobby rules at the close.
  auto d = make_driver(c);
  d->feed("<Compu-Dobby IV, 4H, Neg Dobby, HW A.1, FW 0.1.0>");
  EXPECT_EQ(d->stop(), "clear\rpick 1,2,3,4\rclose\r");
}

TEST(Seguin, SendsAtOnceAndFollowsTheLoomsButton) {
  run(Kind::seguin, 8, false, "=Q\r",
      {
          {.lift = "10100000", .sent = "=C00000005\r"},
          {.loom = "=s5\r"},  // the answer to =Q: the pick just set is the one it wants
          {.loom = "=c00000005\r=s5\r", .events = {want()}},
          {.lift = "00000001", .sent = "=C00000080\r"},
          {.loom = "=s9\r", .events = {error("THE LOOM IS NOT READY")}},
          {.loom = "=s1\r", .events = {{Event::error_cleared, {}, 0}}},
          {.loom = "=u1\r", .events = {{Event::unweave_direction, {}, 0}}},
          {.loom = "zz\r=sx\r", .events = {junk(7)}},
      });
  Config c;
  c.kind = Kind::seguin;
  EXPECT_EQ(make_driver(c)->set_direction(false), "=U1\r");
  EXPECT_TRUE(make_driver(c)->direction_from_loom());
}

TEST(Toika, ALiftGoesOnlyInAnswerToAnAsk) {
  // 12 harnesses asked: the Toika takes 16, two bytes, harness 1 the top bit of the last.
  run(Kind::toika, 12, false, "",
      {
          {.lift = "100000000100", .sent = ""},
          {.loom = "\x01",
           .sent = std::string("\x40\x80", 2),
           .events = {{Event::weave_direction, {}, 0}}},  // the button as it stands
          {.loom = "\x01", .events = {want()}},
          {.lift = "000000010000", .sent = std::string("\x00\x01", 2)},
          {.lift = "010000000000", .sent = ""},  // not asked: held
          {.loom = "\x02",
           .sent = std::string("\x00\x40", 2),
           .events = {{Event::unweave_direction, {}, 0}}},
          {.loom = "\x07", .events = {junk(1)}},
      });
}

TEST(Toika, TheFirstAskTellsTheDirectionItsButtonStandsAt) {
  run(Kind::toika, 8, false, "",
      {
          {.loom = "\x02", .events = {{Event::unweave_direction, {}, 0}, want()}},
          {.lift = "1", .sent = "\x80"},
          {.loom = "\x02", .events = {want()}},
      });
}

TEST(Leclerc, ShedsAreSetAndReleasedOnlyWhileTheShedIsClosed) {
  const std::string esc = "\x1b";
  auto state = [&](char bits) { return esc + "S" + std::string(1, bits) + "\r"; };
  auto set = [&](const char* four) {
    return esc + "I" + std::string(four, 4) + "\r" + esc + "E\r";
  };
  run(Kind::leclerc, 16, false, esc + "Q\r",
      {
          {.lift = "1000000010000000", .sent = ""},
          {.loom = state('\x04'), .sent = set("\x01\x01\x00\x00")},
          // A jump while energised: is the shed still closed? Then it is set anew.
          {.lift = "0100000000000000", .sent = esc + "Q\r"},
          {.loom = state('\x05'), .sent = esc + "R\r" + set("\x02\x00\x00\x00")},
          {.lift = "0010000000000000", .sent = esc + "Q\r"},
          {.loom = state('\x01'), .sent = ""},  // the shed is opening: held to the cycle's end
          {.loom = esc + "C\r", .sent = set("\x04\x00\x00\x00")},
          {.loom = esc + "C\r", .events = {want()}},
          {.lift = "0001000000000000", .sent = set("\x08\x00\x00\x00")},
          // Timed out: released only once the shed is known to be closed.
          {.loom = esc + "T\r", .sent = esc + "Q\r", .events = {error("TIMED OUT")}},
          {.loom = state('\x0a'), .sent = ""},
          // A state byte that is a CR: energised, closed, timed out.
          {.loom = esc + "S\r\r",
           .sent = esc + "R\r" + set("\x08\x00\x00\x00"),
           .events = {{Event::error_cleared, {}, 0}}},
          {.loom = "?" + esc + "C\r", .events = {junk(1), want()}},
      });
  // The timeout seen in a state the loom was asked for.
  run(Kind::leclerc, 8, false, esc + "Q\r",
      {
          {.loom = state('\x08'), .events = {error("TIMED OUT")}},
          {.loom = state('\x0c'), .sent = esc + "R\r", .events = {{Event::error_cleared, {}, 0}}},
          {.lift = "1", .sent = set("\x01\x00\x00\x00")},
      });
}

// A driver for a loom of `harnesses`, its start bytes taken.
std::unique_ptr<Driver> started(Kind kind, int harnesses) {
  Config c;
  c.kind = kind;
  c.harnesses = harnesses;
  auto d = make_driver(c);
  d->start();
  return d;
}

TEST(Leclerc, TheSolenoidsAreLetGoAtTheEndOnlyWhileTheShedIsSaidClosed) {
  auto d = started(Kind::leclerc, 8);
  EXPECT_EQ(d->stop(), "");  // nothing energised
  d->feed(std::string("\x1bS\x04\r", 4));
  EXPECT_EQ(d->set_lift(shed("1")), std::string("\x1bI\x01\x00\x00\x00\r\x1b\x45\r", 10));
  EXPECT_EQ(d->stop(), "");  // the shed may be opening: the loom lets go when it times out
  d->feed(std::string("\x1bS\x05\r", 4));
  EXPECT_EQ(d->stop(), "\x1bR\r");
}

TEST(Patronic, EachPickIsAcceptedThenWovenOrAskedAgain) {
  run(Kind::arm_patronic, 24, false, "M)D14.50K0AB\r",
      {
          {.lift = "101", .sent = ""},
          {.loom = "M)D14.50K0AB\r\r",
           .sent = "M)D14.54K0A0\rM)D14.52K00000\r",
           .events = {info("READY")}},
          {.loom = "OK\r\r"},
          {.loom = "Q", .events = {want()}},
          {.lift = "000000001000000010000000", .sent = "M)D14.54K000\rM)D14.52K08080\r"},
          {.loom = "\r\rZ",
           .sent = "M)D14.54K000\rM)D14.52K08080\r",
           .events = {info("PICK TO BE WOVEN AGAIN")}},
          {.loom = "\r\r*Q", .events = {junk(1), want()}},
      });
}

TEST(Patronic, APickTheLoomDidNotAcceptIsSentAgainWhenItFallsSilent) {
  auto d = started(Kind::arm_patronic, 8);
  d->feed("\r\r");
  EXPECT_EQ(d->quiet(), "");
  EXPECT_EQ(d->set_lift(shed("1")), "M)D14.54K080\rM)D14.52K00000\r");
  d->feed("E1\rX");  // a reply line not followed by the empty line that accepts
  EXPECT_EQ(d->quiet(), "M)D14.54K080\rM)D14.52K00000\r");
  d->feed("\r\r");
  EXPECT_EQ(d->quiet(), "");  // accepted: woven at the weaver's pace
}

TEST(Designer, ALiftGoesWhileTheShedIsClosedAndIsWovenWhenItOpensAndCloses) {
  run(Kind::arm_designer, 8, false, "",
      {
          {.lift = "10000000", .sent = ""},
          {.loom = "1", .sent = std::string("\x02\x80\x00\x00", 4)},
          {.loom = "1"},
          {.loom = "0"},
          {.lift = "01000000", .sent = ""},  // open: held
          {.loom = "1", .sent = std::string("\x02\x40\x00\x00", 4)},
          {.loom = "01", .events = {want()}},
          {.lift = "00000001", .sent = std::string("\x02\x01\x00\x00", 4)},
          {.loom = "x", .events = {junk(1)}},
      });
}

TEST(ByHand, SendsNothingAndCountsAnythingHeardAsJunk) {
  run(Kind::none, 0, false, "",
      {{.lift = "1010", .sent = ""}, {.loom = "abc", .events = {junk(3)}}});
}

}  // namespace
}  // namespace volan::loom
