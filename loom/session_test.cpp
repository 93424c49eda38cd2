// Sessions with simulated looms on pseudo-terminals (and the Compu-Dobby IV
// over TCP): whole repeats woven, the device pulled out and put back, junk,
// a silent loom, a busy or missing device, the log.
#include "loom/session.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include "console/testing/temp_folder.h"
#include "loom/testing/simulator.h"

namespace volan::loom {
namespace {

using testing::exchange;
using testing::shed;
using testing::Shed;
using testing::SimulatedLoom;
using testing::Weaver;

const std::vector<Shed> twill = {shed("11000000"), shed("01100000"), shed("00110000"),
                                 shed("10010000")};

std::vector<std::string> texts(const std::vector<Shed>& sheds) {
  std::vector<std::string> t;
  for (const auto& s : sheds) t.push_back(testing::text_of(s));
  return t;
}

std::vector<std::string> repeated(const std::vector<Shed>& picks, const std::vector<int>& order) {
  std::vector<std::string> t;
  for (int i : order) t.push_back(testing::text_of(picks[static_cast<std::size_t>(i)]));
  return t;
}

class LoomSession : public test_support::InTempFolder {
 protected:
  std::string device() const { return (std::filesystem::current_path() / "ttyLOOM").string(); }
};

// A simulated loom of 8 harnesses, a session on it and the screen's part,
// the first pick set.
struct AtLoom {
  SimulatedLoom loom;
  Session session;
  Weaver weaver;
  AtLoom(Kind kind, const std::string& device, bool tcp = false)
      : loom(kind, 8, device, tcp), session(loom.config()), weaver{session, twill} {
    weaver.begin();
  }
};

struct Loom {
  Kind kind;
  bool tcp;
};

class EveryLoom : public LoomSession, public ::testing::WithParamInterface<Loom> {};

TEST_P(EveryLoom, WeavesTwoRepeatsPickByPick) {
  AtLoom at(GetParam().kind, device(), GetParam().tcp);
  auto& [loom, session, weaver] = at;
  ASSERT_TRUE(weaver.until_ready(loom)) << session.status();
  ASSERT_TRUE(weaver.weave_until(loom, 8)) << loom.lifts().size() << " " << session.status();
  EXPECT_EQ(texts(loom.lifts()), repeated(twill, {0, 1, 2, 3, 0, 1, 2, 3}));
  EXPECT_EQ(loom.refused(), 0);
  EXPECT_EQ(session.status(), "");
  session.close();
}

INSTANTIATE_TEST_SUITE_P(Looms, EveryLoom,
                         ::testing::Values(Loom{Kind::avl_cd1, false}, Loom{Kind::avl_cd2, false},
                                           Loom{Kind::avl_cd4, false}, Loom{Kind::avl_cd4, true},
                                           Loom{Kind::seguin, false}, Loom{Kind::toika, false},
                                           Loom{Kind::leclerc, false},
                                           Loom{Kind::arm_patronic, false},
                                           Loom{Kind::arm_designer, false}),
                         [](const auto& info) {
                           std::string n(name_of(info.param.kind));
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n + (info.param.tcp ? "_tcp" : "");
                         });

TEST_F(LoomSession, ANegativeDobbyIsSentTheComplement) {
  SimulatedLoom loom(Kind::avl_cd2, 8, device());
  Config c = loom.config();
  c.negative = true;
  Session session(c);
  Weaver weaver{session, {shed("1100"), shed("0011")}};  // a 4-harness draft on 8
  weaver.begin();
  ASSERT_TRUE(weaver.until_ready(loom));
  ASSERT_TRUE(weaver.weave_until(loom, 1));
  ASSERT_TRUE(weaver.weave_until(loom, 2));
  EXPECT_EQ(texts(loom.lifts()), (std::vector<std::string>{"00111111", "11001111"}));
}

TEST_F(LoomSession, UnweavingOnTheLoomsButtonGoesBack) {
  AtLoom at(Kind::seguin, device());
  auto& [loom, session, weaver] = at;
  ASSERT_TRUE(weaver.until_ready(loom));
  ASSERT_TRUE(weaver.weave_until(loom, 4));
  loom.press_direction(false);
  ASSERT_TRUE(exchange(
      session, loom, [&](const Event& e) { weaver.on_event(e); }, [&] { return !weaver.weaving; }));
  ASSERT_TRUE(weaver.weave_until(loom, 5));
  EXPECT_EQ(texts(loom.lifts()), repeated(twill, {0, 1, 2, 3, 2}));
}

TEST_F(LoomSession, TheDevicePulledOutAndPutBackGoesOnFromTheSamePick) {
  AtLoom at(Kind::avl_cd2, device());
  auto& [loom, session, weaver] = at;
  ASSERT_TRUE(weaver.until_ready(loom));
  ASSERT_TRUE(weaver.weave_until(loom, 1));
  ASSERT_TRUE(weaver.weave_until(loom, 2));

  loom.unplug();
  ASSERT_TRUE(exchange(
      session, loom, [&](const Event& e) { weaver.on_event(e); },
      [&] { return !session.connected(); }));
  EXPECT_EQ(session.status(),
            "THE LOOM IS NOT ANSWERING ON " + device() + ": THE DEVICE WAS DISCONNECTED");
  // Keys keep working: the weaver moves on a pick by hand while the loom is away.
  weaver.jump(2);

  loom.plug();
  ASSERT_TRUE(weaver.until_ready(loom)) << session.status();
  EXPECT_EQ(session.status(), "");
  ASSERT_TRUE(weaver.weave_until(loom, 3));
  ASSERT_TRUE(weaver.weave_until(loom, 4));
  EXPECT_EQ(texts(loom.lifts()), repeated(twill, {0, 1, 2, 3}));
}

TEST_F(LoomSession, AMissingDeviceIsSaidAndTriedAgain) {
  Config c;
  c.kind = Kind::toika;
  c.harnesses = 8;
  c.device = device();
  Session session(c);
  session.set_lift(shed("1"));
  auto start = Session::Clock::now();
  session.poll(start);
  EXPECT_EQ(session.status(),
            "THE LOOM IS NOT ANSWERING ON " + device() + ": NO SUCH FILE OR DIRECTORY");
  SimulatedLoom loom(Kind::toika, 8, device());
  session.poll(start + Session::retry_interval / 2);
  EXPECT_FALSE(session.connected());  // not yet: every few seconds
  session.poll(start + Session::retry_interval);
  EXPECT_TRUE(session.connected());
}

TEST_F(LoomSession, ADeviceHeldByAnotherSessionIsBusy) {
  SimulatedLoom loom(Kind::seguin, 8, device());
  Session first(loom.config());
  first.poll();
  ASSERT_TRUE(first.connected()) << first.status();
  Session second(loom.config());
  second.poll();
  EXPECT_FALSE(second.connected());
  EXPECT_EQ(second.status(),
            "THE LOOM IS NOT ANSWERING ON " + device() + ": DEVICE OR RESOURCE BUSY");
}

TEST_F(LoomSession, AFileThatIsNotASerialDeviceIsRefused) {
  test_support::write_file("ttyLOOM", "not a loom");
  Config c;
  c.kind = Kind::seguin;
  c.device = device();
  Session session(c);
  session.poll();
  EXPECT_EQ(session.status(),
            "THE LOOM IS NOT ANSWERING ON " + device() + ": IT IS NOT A SERIAL DEVICE");
}

TEST_F(LoomSession, ASilentLoomIsSaidAndRemindedButNeverHoldsThePoll) {
  SimulatedLoom loom(Kind::avl_cd2, 8, device());
  loom.set_silent(true);
  Session session(loom.config());
  auto start = Session::Clock::now();
  session.poll(start);
  ASSERT_TRUE(session.connected());
  loom.pump();
  EXPECT_EQ(loom.received(), std::string("\x0f\x03", 2));
  session.poll(start + Session::quiet_interval);
  loom.pump();
  EXPECT_EQ(loom.received(), std::string("\x0f\x03\x0f\x03", 4));  // the reset again
  EXPECT_EQ(session.status(), "");
  session.poll(start + Session::answer_wait);
  EXPECT_EQ(session.status(), "THE LOOM IS NOT ANSWERING ON " + device() + ": NO REPLY");
  loom.set_silent(false);
  session.poll(start + Session::answer_wait + Session::quiet_interval);
  loom.pump();
  session.poll(start + Session::answer_wait + Session::quiet_interval);
  EXPECT_EQ(session.status(), "");
}

TEST_F(LoomSession, ALoomThatSpeaksOnlyWhenWovenIsNoFaultBeforeThen) {
  for (Kind kind : {Kind::toika, Kind::arm_designer}) {
    SCOPED_TRACE(std::string(name_of(kind)));
    SimulatedLoom loom(kind, 8, device());
    Session session(loom.config());
    session.set_lift(twill[0]);
    auto start = Session::Clock::now();
    session.poll(start);
    session.poll(start + 2 * Session::answer_wait);
    EXPECT_TRUE(session.connected());
    EXPECT_EQ(session.status(), "");
  }
}

TEST_F(LoomSession, JunkIsCountedAndNeverWeavesAPick) {
  AtLoom at(Kind::toika, device());
  auto& [loom, session, weaver] = at;
  ASSERT_TRUE(weaver.until_ready(loom));
  loom.send_junk(std::string("\x00\xff\x10garbage", 10));
  ASSERT_TRUE(exchange(
      session, loom, [&](const Event& e) { weaver.on_event(e); },
      [&] { return session.junk() == 10; }));
  EXPECT_TRUE(loom.lifts().empty());
  EXPECT_EQ(weaver.index, 0);
  ASSERT_TRUE(weaver.weave_until(loom, 1));
  EXPECT_EQ(texts(loom.lifts()), repeated(twill, {0}));
}

TEST_F(LoomSession, TheLoomsErrorIsToldAsTheLoomNamesIt) {
  AtLoom at(Kind::avl_cd4, device(), true);
  auto& [loom, session, weaver] = at;
  ASSERT_TRUE(weaver.until_ready(loom));
  loom.raise_error("Solenoid 3 open");
  ASSERT_TRUE(exchange(
      session, loom, [&](const Event& e) { weaver.on_event(e); },
      [&] { return !weaver.events.empty() && weaver.events.back().type == Event::error; }));
  EXPECT_EQ(weaver.events.back().text, "ERROR SOLENOID 3 OPEN");
}

TEST_F(LoomSession, TheLogHasEveryByteBothWays) {
  SimulatedLoom loom(Kind::seguin, 8, device());
  auto log = LoomLog::open("loom.log");
  ASSERT_TRUE(std::holds_alternative<LoomLog>(log));
  {
    Session session(loom.config(), std::move(std::get<LoomLog>(log)));
    Weaver weaver{session, twill};
    weaver.begin();
    ASSERT_TRUE(weaver.until_ready(loom));
  }
  std::string text = test_support::read_file("loom.log");
  EXPECT_NE(text.find(" NOTE      OPENED " + device() + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" TO LOOM   3D 51 0D "), std::string::npos) << text;
  EXPECT_NE(text.find(" FROM LOOM 3D 73 31 0D "), std::string::npos) << text;
  EXPECT_NE(text.find(" NOTE      CLOSED\n"), std::string::npos) << text;
}

TEST_F(LoomSession, TheLogHasEachFaultOnceAndTheLinkMadeAgain) {
  auto log = LoomLog::open("loom.log");
  ASSERT_TRUE(std::holds_alternative<LoomLog>(log));
  Config c;
  c.kind = Kind::seguin;
  c.harnesses = 8;
  c.device = device();
  {
    Session session(c, std::move(std::get<LoomLog>(log)));
    session.set_lift(twill[0]);
    auto start = Session::Clock::now();
    session.poll(start);
    session.poll(start + Session::retry_interval);  // still missing
    SimulatedLoom loom(Kind::seguin, 8, device());
    session.poll(start + 2 * Session::retry_interval);
    ASSERT_TRUE(session.connected()) << session.status();
    loom.unplug();
    ASSERT_TRUE(exchange(
        session, loom, [](const Event&) {}, [&] { return !session.connected(); }));
  }
  std::string text = test_support::read_file("loom.log");
  std::string missing =
      " NOTE      THE LOOM IS NOT ANSWERING ON " + device() + ": NO SUCH FILE OR DIRECTORY\n";
  auto first = text.find(missing);
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find(missing, first + 1), std::string::npos) << "said once: " << text;
  auto opened = text.find(" NOTE      OPENED " + device() + "\n");
  ASSERT_NE(opened, std::string::npos) << text;
  EXPECT_GT(opened, first);
  EXPECT_NE(text.find(" TO LOOM   3D 43 30 30 30 30 30 30 30 33 0D ", opened), std::string::npos)
      << "the pick set again: " << text;
  EXPECT_NE(text.find(" NOTE      THE LOOM IS NOT ANSWERING ON " + device() + ": ", opened),
            std::string::npos)
      << text;
}

TEST_F(LoomSession, TheNetworkLoomGoneAndBackGoesOnFromTheSamePick) {
  AtLoom at(Kind::avl_cd4, device(), true);
  auto& [loom, session, weaver] = at;
  ASSERT_TRUE(weaver.until_ready(loom));
  ASSERT_TRUE(weaver.weave_until(loom, 1));
  loom.unplug();
  ASSERT_TRUE(exchange(
      session, loom, [&](const Event& e) { weaver.on_event(e); },
      [&] { return !session.connected(); }));
  EXPECT_EQ(session.status(), "THE LOOM IS NOT ANSWERING ON 127.0.0.1:" +
                                  std::to_string(loom.port()) + ": THE CONNECTION WAS CLOSED");
  loom.plug();
  ASSERT_TRUE(weaver.until_ready(loom)) << session.status();
  loom.weave_pick();  // the arms were down when it went: pick 1 is set again
  ASSERT_TRUE(weaver.until_lifts(loom, 2));
  ASSERT_TRUE(weaver.weave_until(loom, 3));
  EXPECT_EQ(texts(loom.lifts()), repeated(twill, {0, 0, 1}));
}

TEST_F(LoomSession, ANetworkLoomNotListeningIsSaid) {
  int port;
  {
    SimulatedLoom gone(Kind::avl_cd4, 8, device(), true);
    port = gone.port();
  }
  Config c;
  c.kind = Kind::avl_cd4;
  c.host = "127.0.0.1";
  c.port = port;
  Session session(c);
  auto until = Session::Clock::now() + std::chrono::seconds(20);
  while (session.status().empty() && Session::Clock::now() < until) {
    session.poll();
    pollfd p{session.fd(), POLLOUT, 0};
    ::poll(&p, session.fd() >= 0 ? 1 : 0, 20);
  }
  EXPECT_EQ(session.status(), "THE LOOM IS NOT ANSWERING ON 127.0.0.1:" + std::to_string(port) +
                                  ": CONNECTION REFUSED");
}

TEST_F(LoomSession, ANetworkLoomThatNeverAnswersTheConnectionIsGivenUpAndTriedAgain) {
  // A listener whose queue is full lets new connections hang unanswered, as
  // an address where nothing answers does.
  os::Fd listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof at;
  ASSERT_EQ(bind(listener.get(), reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(listen(listener.get(), 0), 0);
  ASSERT_EQ(getsockname(listener.get(), reinterpret_cast<sockaddr*>(&at), &length), 0);
  os::Fd queued(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  ASSERT_EQ(connect(queued.get(), reinterpret_cast<sockaddr*>(&at), sizeof at), 0);

  Config c;
  c.kind = Kind::avl_cd4;
  c.host = "127.0.0.1";
  c.port = ntohs(at.sin_port);
  Session session(c);
  session.set_lift(shed("1000"));
  auto start = Session::Clock::now();
  session.poll(start);
  session.poll(start + std::chrono::seconds(5));
  EXPECT_TRUE(session.connected());
  EXPECT_EQ(session.status(), "");
  session.poll(start + std::chrono::seconds(7));
  EXPECT_FALSE(session.connected());
  EXPECT_EQ(session.status(), "THE LOOM IS NOT ANSWERING ON 127.0.0.1:" + std::to_string(c.port) +
                                  ": CONNECTION TIMED OUT");
  session.poll(start + std::chrono::seconds(11));
  EXPECT_TRUE(session.connected());  // made again
}

TEST_F(LoomSession, ANetworkLoomIsFoundByItsHostsName) {
  SimulatedLoom loom(Kind::avl_cd4, 8, device(), true);
  Config c = loom.config();
  c.host = "localhost";
  Session session(c);
  Weaver weaver{session, twill};
  weaver.begin();
  ASSERT_TRUE(weaver.until_ready(loom)) << session.status();
  ASSERT_TRUE(weaver.weave_until(loom, 2));
  EXPECT_EQ(texts(loom.lifts()), repeated(twill, {0, 1}));

  c.host = "no-such-loom.invalid";
  Session lost(c);
  lost.poll();
  EXPECT_TRUE(lost.connected());  // the name is looked up meanwhile
  EXPECT_EQ(lost.status(), "");
  auto until = Session::Clock::now() + std::chrono::seconds(60);
  while (lost.status().empty() && Session::Clock::now() < until) {
    lost.poll();
    ::poll(nullptr, 0, 20);
  }
  std::string said =
      "THE LOOM IS NOT ANSWERING ON no-such-loom.invalid:" + std::to_string(c.port) + ": ";
  EXPECT_EQ(lost.status().substr(0, said.size()), said) << lost.status();
}

TEST_F(LoomSession, AJumpIsWovenAtTheLoomsNextAsk) {
  AtLoom at(Kind::toika, device());
  auto& [loom, session, weaver] = at;
  ASSERT_TRUE(weaver.until_ready(loom));
  ASSERT_TRUE(weaver.weave_until(loom, 1));
  weaver.jump(3);  // PICK TO WEAVE NEXT? 4
  ASSERT_TRUE(weaver.weave_until(loom, 2));
  ASSERT_TRUE(weaver.weave_until(loom, 3));
  EXPECT_EQ(texts(loom.lifts()), repeated(twill, {0, 3, 0}));
  EXPECT_EQ(loom.refused(), 0);
}

TEST_F(LoomSession, TheToikasButtonUnweaves) {
  AtLoom at(Kind::toika, device());
  auto& [loom, session, weaver] = at;
  ASSERT_TRUE(weaver.until_ready(loom));
  ASSERT_TRUE(weaver.weave_until(loom, 3));
  loom.press_direction(false);  // the Toika tells it with its next ask
  ASSERT_TRUE(weaver.weave_until(loom, 4));
  EXPECT_FALSE(weaver.weaving);
  EXPECT_EQ(texts(loom.lifts()), repeated(twill, {0, 1, 2, 1}));
}

TEST_F(LoomSession, ATimedOutShedIsSaidAndSetAgain) {
  AtLoom at(Kind::leclerc, device());
  auto& [loom, session, weaver] = at;
  ASSERT_TRUE(weaver.until_ready(loom));
  ASSERT_TRUE(weaver.until_lifts(loom, 1));
  loom.raise_error();                        // the weaver was away: the shed was not opened in time
  ASSERT_TRUE(weaver.until_lifts(loom, 2));  // asked its state again, then set again
  EXPECT_EQ(texts(loom.lifts()), repeated(twill, {0, 0}));
  ASSERT_FALSE(weaver.events.empty());
  bool timed_out = false;
  for (const auto& e : weaver.events)
    timed_out = timed_out || (e.type == Event::error && e.text == "TIMED OUT");
  EXPECT_TRUE(timed_out);
  ASSERT_TRUE(weaver.weave_until(loom, 3));
  EXPECT_EQ(texts(loom.lifts()), repeated(twill, {0, 0, 1}));
}

TEST_F(LoomSession, AJumpBeforeALeclercsShedOpensIsSetAtOnce) {
  AtLoom at(Kind::leclerc, device());
  auto& [loom, session, weaver] = at;
  ASSERT_TRUE(weaver.until_ready(loom));
  ASSERT_TRUE(weaver.until_lifts(loom, 1));  // pick 1 energised, the shed not opened yet
  weaver.jump(2);                            // PICK TO WEAVE NEXT? 3
  ASSERT_TRUE(weaver.until_lifts(loom, 2)) << "the energised pick was kept";
  ASSERT_TRUE(weaver.weave_until(loom, 3));
  EXPECT_EQ(texts(loom.lifts()), repeated(twill, {0, 2, 3}));
  EXPECT_EQ(loom.refused(), 0);
}

TEST_F(LoomSession, ALoomInTheBackgroundServesASessionPolledAlone) {
  SimulatedLoom loom(Kind::seguin, 8, device());
  loom.start_background();
  Session session(loom.config());
  session.set_lift(twill[0]);
  auto until = Session::Clock::now() + std::chrono::seconds(20);
  while (!session.answered() && Session::Clock::now() < until) {
    session.poll();
    pollfd p{session.fd(), POLLIN, 0};
    ::poll(&p, session.fd() >= 0 ? 1 : 0, 20);
  }
  ASSERT_TRUE(session.answered()) << session.status();
  loom.weave_pick();
  bool asked = false;
  while (!asked && Session::Clock::now() < until) {
    for (const auto& e : session.poll()) asked = asked || e.type == Event::want_pick;
    pollfd p{session.fd(), POLLIN, 0};
    ::poll(&p, 1, 20);
  }
  EXPECT_TRUE(asked);
  loom.stop_background();
}

TEST_F(LoomSession, NoLoomOpensNothingAndALoomWithoutADeviceIsSaid) {
  Config by_hand;
  Session none(by_hand);
  none.set_lift(shed("1010"));
  EXPECT_TRUE(none.poll().empty());
  EXPECT_FALSE(none.connected());
  EXPECT_EQ(none.status(), "");
  Config c;
  c.kind = Kind::avl_cd2;
  Session session(c);
  session.poll();
  EXPECT_EQ(session.status(), "THE LOOM IS NOT ANSWERING: NO DEVICE IS SET");
}

}  // namespace
}  // namespace volan::loom
