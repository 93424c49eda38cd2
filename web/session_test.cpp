// Sessions run as the server runs them, a shell script standing in for
// VOLAN and a stand-in for the page.
#include "web/session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "console/testing/temp_folder.h"

namespace volan::web {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct FakePage : Viewer {
  void show(std::string payload) override { shown.push_back(std::move(payload)); }
  void end(const std::string& why) override { ended.push_back(why); }
  std::vector<std::string> shown, ended;
};

class SessionTest : public test_support::InTempFolder {
 protected:
  void SetUp() override {
    InTempFolder::SetUp();
    fs::create_directory(path("programs"));
    fs::create_directory(path("sessions"));
    options_.programs = path("programs");
    options_.folder = path("sessions");
    options_.max_sessions = 1;
    options_.reconnect_time = 1s;
    ScreenFrame frame;
    frame.data = std::string(2 * 80 * screen_rows, '\x07');
    frame.data.replace(0, 2, "H\x1f");
    screen_ = encode_update(nullptr, frame);
    test_support::write_file(path("screen"), screen_);
  }
  // VOLAN as this script, run by /bin/sh with the channel on descriptor 3.
  void program(const std::string& script) {
    test_support::write_file(path("programs/VOLAN"), "#!/bin/sh\n" + script);
    fs::permissions(path("programs/VOLAN"), fs::perms::owner_all);
  }
  bool run_until(const std::function<bool()>& done, std::chrono::seconds wait = 30s) {
    auto until = std::chrono::steady_clock::now() + wait;
    while (!done() && std::chrono::steady_clock::now() < until) io_.run_one_for(50ms);
    return done();
  }

  boost::asio::io_context io_;
  ServerOptions options_;
  Children children_{io_};
  Sessions sessions_{io_, options_, children_};
  std::string screen_;
};

TEST_F(SessionTest, ScreensGoToThePageAndKeysToTheProgram) {
  program("echo \"$VOLAN_WEB $VOLAN_DRAFTS $VOLAN_PRINTER\" > env\ncat " + path("screen") +
          " >&3\nexec cat <&3 > keys\n");
  std::string error;
  std::shared_ptr<Session> s = sessions_.start(error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->id().size(), 32u);
  EXPECT_EQ(sessions_.live(s->id()), s);
  struct stat st {};
  ASSERT_EQ(stat(s->folder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(fs::path(s->folder()).parent_path(), fs::path(path("sessions")));

  auto first = std::make_shared<FakePage>();
  s->attach(first);
  ASSERT_TRUE(run_until([&] { return !first->shown.empty(); }));
  EXPECT_EQ(first->shown[0], screen_.substr(length_bytes));
  EXPECT_EQ(test_support::read_file(s->folder() + "/env"),
            "3 " + s->folder() + " " + s->folder() + "/printer.txt\n");

  s->key(encode_key({Key::character, 'x'}).substr(length_bytes));
  s->key("no key");
  std::string keys = s->folder() + "/keys";
  EXPECT_TRUE(run_until([&] { return fs::exists(keys) && fs::file_size(keys) > 0; }));
  EXPECT_EQ(test_support::read_file(keys), encode_key({Key::character, 'x'}));

  // A second page takes the session over, and gets its screen at once.
  auto second = std::make_shared<FakePage>();
  s->attach(second);
  EXPECT_EQ(first->ended, std::vector<std::string>{"THE SESSION WAS OPENED IN ANOTHER PAGE"});
  EXPECT_EQ(second->shown, std::vector<std::string>{screen_.substr(length_bytes)});

  std::string id = s->id(), folder = s->folder();
  s->stop();
  ASSERT_TRUE(run_until([&] { return !second->ended.empty(); }));
  EXPECT_EQ(second->ended, std::vector<std::string>{"THE SESSION HAS ENDED"});
  EXPECT_EQ(sessions_.live(id), nullptr);
  EXPECT_EQ(sessions_.folder_of(id), folder);
  EXPECT_TRUE(run_until([&] { return children_.watched() == 0; }));
}

TEST_F(SessionTest, TheServersLoomAloneReachesTheSessions) {
  // A loom named where the server was started, never the page's: what the
  // server's own environment says of looms is not passed on.
  setenv("VOLAN_LOOM_CONFIG", "/elsewhere/loom.conf", 1);
  program("echo \"[$VOLAN_LOOM_CONFIG] [$VOLAN_LOOM_LOCK]\" > env\nexec cat <&3\n");
  std::string error;
  std::shared_ptr<Session> s = sessions_.start(error);
  ASSERT_TRUE(s) << error;
  std::string env = s->folder() + "/env";
  ASSERT_TRUE(run_until([&] { return fs::exists(env) && fs::file_size(env) > 0; }));
  EXPECT_EQ(test_support::read_file(env), "[] []\n");
  s->stop();
  ASSERT_TRUE(run_until([&] { return children_.watched() == 0; }));

  options_.loom_config = path("loom.conf");
  options_.loom_lock = path("sessions/loom.lock");
  std::shared_ptr<Session> with_loom = sessions_.start(error);
  ASSERT_TRUE(with_loom) << error;
  env = with_loom->folder() + "/env";
  ASSERT_TRUE(run_until([&] { return fs::exists(env) && fs::file_size(env) > 0; }));
  EXPECT_EQ(test_support::read_file(env),
            "[" + path("loom.conf") + "] [" + path("sessions/loom.lock") + "]\n");
  unsetenv("VOLAN_LOOM_CONFIG");
  with_loom->stop();
  EXPECT_TRUE(run_until([&] { return children_.watched() == 0; }));
}

TEST_F(SessionTest, NoMoreSessionsThanAllowedRunAtOnce) {
  program("exec cat <&3\n");
  std::string error;
  std::shared_ptr<Session> s = sessions_.start(error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(sessions_.start(error), nullptr);
  EXPECT_EQ(error, "ALL 1 SESSIONS THIS SERVER TAKES ARE IN USE");
  bool none = false;
  sessions_.stop_all([&] { none = true; });
  EXPECT_TRUE(run_until([&] { return none; }));
  EXPECT_EQ(sessions_.running(), 0u);
  EXPECT_NE(sessions_.start(error), nullptr) << error;
}

TEST_F(SessionTest, AProgramBreakingTheChannelEndsItsSession) {
  // A frame of length 0.
  program("printf '\\000\\000\\000\\000junk' >&3\nexec sleep 60\n");
  std::string error;
  std::shared_ptr<Session> s = sessions_.start(error);
  ASSERT_TRUE(s) << error;
  auto page = std::make_shared<FakePage>();
  s->attach(page);
  ASSERT_TRUE(run_until([&] { return !page->ended.empty(); }));
  EXPECT_TRUE(page->shown.empty());
  EXPECT_TRUE(s->ended());
  // Its programs killed, and reaped.
  EXPECT_TRUE(run_until([&] { return children_.watched() == 0; }));
}

TEST_F(SessionTest, APageThatDoesNotComeBackEndsItsSession) {
  program("cat " + path("screen") + " >&3\nexec cat <&3\n");
  std::string error;
  std::shared_ptr<Session> s = sessions_.start(error);
  ASSERT_TRUE(s) << error;
  auto page = std::make_shared<FakePage>();
  s->attach(page);
  ASSERT_TRUE(run_until([&] { return !page->shown.empty(); }));
  s->detach(page.get());
  EXPECT_TRUE(run_until([&] { return s->ended(); }));
  EXPECT_TRUE(page->ended.empty());  // no longer its page
}

TEST_F(SessionTest, KeysFasterThanTheProgramTakesThemHoldThePageBackAndNoneIsLost) {
  // The program reads nothing until told to by a file.
  program("while [ ! -e " + path("go") + " ]; do sleep 0.05; done\nexec cat <&3 > keys\n");
  std::string error;
  std::shared_ptr<Session> s = sessions_.start(error);
  ASSERT_TRUE(s) << error;
  std::string key = encode_key({Key::character, 'k'});
  std::size_t taken = 0;
  while (s->key(key.substr(length_bytes))) ASSERT_LT(++taken, 1000000u);
  ++taken;
  bool room = false;
  s->when_room([&] { room = true; });
  test_support::write_file(path("go"), "");
  ASSERT_TRUE(run_until([&] { return room; }));
  std::string keys = s->folder() + "/keys";
  EXPECT_TRUE(
      run_until([&] { return fs::exists(keys) && fs::file_size(keys) == taken * key.size(); }));
  EXPECT_GT(taken, 1000u);
  s->stop();
  EXPECT_TRUE(run_until([&] { return s->ended(); }));
}

// The descriptors a process holds, by number.
std::set<int> descriptors_of(pid_t pid) {
  std::set<int> fds;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
    fds.insert(std::stoi(e.path().filename()));
  return fds;
}

std::string command_of(pid_t pid) {
  std::string name = test_support::read_file("/proc/" + std::to_string(pid) + "/comm");
  return name.substr(0, name.find('\n'));
}

TEST_F(SessionTest, TheProgramsHoldOnlyTheirOwnDescriptorsHoweverHighTheServers) {
  // One of the server's own, far above the usual limit, and not close-on-exec.
  int null = open("/dev/null", O_RDONLY);
  ASSERT_GE(null, 0);
  int high = dup2(null, 1500);
  close(null);
  ASSERT_EQ(high, 1500) << "the test needs a descriptor limit above 1500";
  program("exec sleep 60\n");
  std::string error;
  std::shared_ptr<Session> s = sessions_.start(error);
  close(high);
  ASSERT_TRUE(s) << error;
  ASSERT_TRUE(run_until([&] { return command_of(s->pid()) == "sleep"; }));
  // Standard input and output, the server's standard error, the channel.
  EXPECT_EQ(descriptors_of(s->pid()), (std::set<int>{0, 1, 2, 3}));
  s->stop();
  EXPECT_TRUE(run_until([&] { return s->ended(); }));
}

}  // namespace
}  // namespace volan::web
