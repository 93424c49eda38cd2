// Sessions run as the server runs them, a shell script standing in for
// VOLAN and a stand-in for the page.
#include "web/session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "console/testing/temp_folder.h"
#include "web/folders.h"

namespace volan::web {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Records what a session sends its viewer, in order, so a test can compare whole sequences. A
// session keeps its viewer by weak pointer, so the test must hold the page's shared_ptr for as
// long as it should receive anything.
struct FakePage : Viewer {
  void show(std::string payload) override { shown.push_back(std::move(payload)); }
  void end(const std::string& why) override { ended.push_back(why); }
  std::vector<std::string> shown, ended;
};

// The fixture runs real child processes against a temporary folder, and the tests drive `io_`
// through `run_until` alone, on the test's own thread, so page records and flags set by callbacks
// need no locks. `io_` is declared first because `children_` and `sessions_` refer to it and must
// be destroyed before it. `sessions_` keeps `options_` by reference: SetUp and the tests change
// limits after it is built, and the next start sees them.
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
    // A screen of two bytes a cell, 80 cells a row, with only the first cell different from the
    // rest. Encoded against no earlier frame it is a whole update, length prefix included, so a
    // script can copy the file to the channel as it stands.
    ScreenFrame frame;
    frame.data = std::string(2 * 80 * screen_rows, '\x07');
    frame.data.replace(0, 2, "H\x1f");
    screen_ = encode_update(nullptr, frame);
    test_support::write_file(path("screen"), screen_);
  }
  // VOLAN as this script, run by /bin/sh with the channel on descriptor 3.
  void program(const std::string& script) {
    test_support::write_file(path("programs/VOLAN"), "#!/bin/sh\n" + script);
    // The owner's execute permission is needed for the file to be started as a program.
    fs::permissions(path("programs/VOLAN"), fs::perms::owner_all);
  }
  // Runs the handlers one at a time until `done` holds or the wait is over. The 50 ms slices
  // matter where `done` looks at a file: a script's write wakes no handler, so the condition has
  // to be polled. `done` is asked once more at the end, so it must be harmless to repeat, and
  // success in the last slice still counts.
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
  // The order in the script is relied on below: `env` is written and closed before the screen is
  // sent, so once the page has been shown something `env` can be read without another wait. The
  // last `cat` then copies the channel's raw bytes to `keys`.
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
  // The viewer gets the payload alone; the length prefix belongs to the channel and is cut off
  // before comparing.
  EXPECT_EQ(first->shown[0], screen_.substr(length_bytes));
  EXPECT_EQ(fs::path(s->folder()).filename(), s->folder_id());
  std::string env = test_support::read_file(s->folder() + "/env");
  // The session's own printer file, dated: printer-YYYYMMDD-HHMMSS.txt.
  std::string head = "3 " + s->folder() + " " + s->folder() + "/printer-";
  EXPECT_EQ(env.substr(0, head.size()), head) << env;
  // After "printer-" come 8 digits, a dash, 6 digits, ".txt" and echo's newline: 8 + 1 + 6 + 4 + 1
  // = 20.
  EXPECT_EQ(env.size(), head.size() + 20) << env;
  EXPECT_EQ(env.substr(env.size() - 5), ".txt\n") << env;

  // `key` takes a payload without its length, while the program must receive the complete frame,
  // so `keys` is compared with the encoding before the prefix was cut. The malformed payload sent
  // next must add nothing to it.
  s->key(encode_key({Key::character, 'x'}).substr(length_bytes));
  s->key("no key");
  std::string keys = s->folder() + "/keys";
  EXPECT_TRUE(run_until([&] { return fs::exists(keys) && fs::file_size(keys) > 0; }));
  EXPECT_EQ(test_support::read_file(keys), encode_key({Key::character, 'x'}));

  // A second page takes the session over, and gets its screen at once.
  auto second = std::make_shared<FakePage>();
  // No handler runs between this call and the two checks: ending the first page and showing the
  // second the kept screen both happen inside `attach`. The program sent its screen only once, so
  // what the second page gets comes from the session's own copy.
  s->attach(second);
  EXPECT_EQ(first->ended, std::vector<std::string>{"THE SESSION WAS OPENED IN ANOTHER PAGE"});
  EXPECT_EQ(second->shown, std::vector<std::string>{screen_.substr(length_bytes)});

  std::string id = s->id(), folder = s->folder();
  s->stop();
  ASSERT_TRUE(run_until([&] { return !second->ended.empty(); }));
  EXPECT_EQ(second->ended, std::vector<std::string>{"THE SESSION HAS ENDED"});
  // An ended session is no longer live, but its folder can still be looked up by the session's id.
  EXPECT_EQ(sessions_.live(id), nullptr);
  EXPECT_EQ(sessions_.folder_of(id), folder);
  // The session's end and the reaping of its processes are separate events, so the children are
  // waited for as well.
  EXPECT_TRUE(run_until([&] { return children_.watched() == 0; }));
}

TEST_F(SessionTest, TheServersLoomAloneReachesTheSessions) {
  // A loom named where the server was started, never the page's: what the
  // server's own environment says of looms is not passed on.
  setenv("VOLAN_LOOM_CONFIG", "/elsewhere/loom.conf", 1);
  // The brackets make an unset variable visible: with neither set the line is "[] []", not blank.
  program("echo \"[$VOLAN_LOOM_CONFIG] [$VOLAN_LOOM_LOCK]\" > env\nexec cat <&3\n");
  std::string error;
  std::shared_ptr<Session> s = sessions_.start(error);
  ASSERT_TRUE(s) << error;
  std::string env = s->folder() + "/env";
  // The shell creates `env` before echo writes to it, so existence alone would let the test read
  // an empty file; hence the size check too.
  ASSERT_TRUE(run_until([&] { return fs::exists(env) && fs::file_size(env) > 0; }));
  EXPECT_EQ(test_support::read_file(env), "[] []\n");
  s->stop();
  ASSERT_TRUE(run_until([&] { return children_.watched() == 0; }));

  // Only one session may run in this fixture, so the first was stopped before this second start.
  // The changed options apply to it, and the value still in the server's environment must give way
  // to them.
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

// Each browser's programs keep their state (the place at the loom) in its
// own folder, not in the server's user's shared by every browser, and are
// told their folder and its limit.
TEST_F(SessionTest, EachBrowsersProgramsKeepTheirStateInItsFolder) {
  options_.max_sessions = 2;
  // 10 << 10 is 10240, the number the programs are expected to see in decimal.
  options_.folder_limit = 10 << 10;
  // Both variables are given wrong values in the server's own environment, so the test fails if
  // the programs merely inherit them instead of getting the session's.
  setenv("XDG_STATE_HOME", path("servers-state").c_str(), 1);
  setenv("VOLAN_FOLDER_LIMIT", "1", 1);
  // The line is written under a name with the shell's process id and then renamed. A rename within
  // a folder is atomic, so as soon as `env` exists it is complete, and the waits need no size
  // check.
  program(
      "echo \"[$XDG_STATE_HOME] [$VOLAN_FOLDER] [$VOLAN_FOLDER_LIMIT]\" > env.$$\nmv env.$$ env\n"
      "exec cat <&3\n");
  std::string error;
  std::shared_ptr<Session> a = sessions_.start(error), b = sessions_.start(error);
  unsetenv("XDG_STATE_HOME");
  unsetenv("VOLAN_FOLDER_LIMIT");
  ASSERT_TRUE(a && b) << error;
  for (const auto& s : {a, b}) {
    std::string env = s->folder() + "/env";
    ASSERT_TRUE(run_until([&] { return fs::exists(env); }));
    EXPECT_EQ(test_support::read_file(env),
              "[" + s->folder() + "/.state] [" + s->folder() + "] [10240]\n");
  }
  sessions_.stop_all([] {});
  EXPECT_TRUE(run_until([&] { return sessions_.running() == 0; }));
}

// The session's printer file, from its environment.
std::string printer_of(const std::string& folder) {
  // Takes what follows the last slash, less echo's newline: for "/a/p.txt\n", 9 characters with
  // the last slash at 2, it is 5 characters from 3, "p.txt". This works only where the printer's
  // path is the last thing the script wrote to `env`.
  std::string env = test_support::read_file(folder + "/env");
  return env.substr(env.rfind('/') + 1, env.size() - env.rfind('/') - 2);
}

TEST_F(SessionTest, ABrowsersSessionsShareItsFolderEachWithAPrinterFileOfItsOwn) {
  options_.max_sessions = 3;
  program("echo \"$VOLAN_PRINTER\" > env.$$\nmv env.$$ env\nexec cat <&3\n");
  std::string error;
  // Starts as true so that the check below proves a successful start clears it.
  bool unknown = true;
  std::shared_ptr<Session> a = sessions_.start("", error, unknown);
  ASSERT_TRUE(a) << error;
  EXPECT_FALSE(unknown);
  EXPECT_TRUE(is_folder_id(a->folder_id()));
  ASSERT_TRUE(run_until([&] { return fs::exists(a->folder() + "/env"); }));
  std::string first = printer_of(a->folder());
  // The second session works in the same folder; if the first one's `env` stayed, the next wait
  // would be met at once and the same printer name read twice.
  fs::remove(a->folder() + "/env");
  std::shared_ptr<Session> b = sessions_.start(a->folder_id(), error, unknown);
  ASSERT_TRUE(b) << error;
  EXPECT_NE(b->id(), a->id());
  EXPECT_EQ(b->folder(), a->folder());
  ASSERT_TRUE(run_until([&] { return fs::exists(b->folder() + "/env"); }));
  std::string second = printer_of(b->folder());
  // The names carry the time only to the second, and both sessions may well start within one, so
  // the time alone cannot be what keeps them apart.
  EXPECT_NE(first, second);
  for (const std::string& p : {first, second})
    EXPECT_TRUE(p.starts_with("printer-") && p.ends_with(".txt")) << p;
  // Another browser: a folder of its own, which the first browser's
  // sessions never reach.
  std::shared_ptr<Session> c = sessions_.start("", error, unknown);
  ASSERT_TRUE(c) << error;
  EXPECT_NE(c->folder(), a->folder());
  EXPECT_NE(c->folder_id(), a->folder_id());
  EXPECT_EQ(sessions_.folder_of(a->id()), a->folder());
  EXPECT_EQ(sessions_.folder_of(c->id()), c->folder());
  sessions_.stop_all([] {});
  EXPECT_TRUE(run_until([&] { return sessions_.running() == 0; }));
}

TEST_F(SessionTest, AFolderIdTheServerDidNotMakeIsRefused) {
  program("exec cat <&3\n");
  fs::create_directory(path("elsewhere"));
  // An entry whose name has the form of an id but which leads out of the server's folder.
  fs::create_directory_symlink(path("elsewhere"), path("sessions/" + std::string(32, 'e')));
  // In turn: a well-formed id with no folder, the link made above, capitals in place of small
  // letters, a path climbing out, one digit too few, and the server's folder itself. They must get
  // the same answer, with `unknown` set, so that the caller can tell this from a start that failed
  // otherwise.
  for (std::string id : {std::string(32, '0'), std::string(32, 'e'), std::string(32, 'A'),
                         std::string("../elsewhere"), std::string(31, '0'), std::string(".")}) {
    std::string error;
    bool unknown = false;
    EXPECT_EQ(sessions_.start(id, error, unknown), nullptr) << id;
    EXPECT_TRUE(unknown) << id;
    EXPECT_EQ(error, "THIS BROWSER'S FOLDER IS NOT ON THIS SERVER: A NEW ONE IS MADE FOR IT");
  }
  // No folder was made for any of them.
  EXPECT_EQ(std::distance(fs::directory_iterator(path("sessions")), fs::directory_iterator()), 1);
  EXPECT_TRUE(fs::is_empty(path("elsewhere")));
}

// A folder of the id's form is the server's only as the server makes it:
// 0700, with its mark. Another (copied in, made by another program, opened
// up to others) is neither taken, nor counted, nor ever removed.
TEST_F(SessionTest, OnlyTheFoldersTheServerMadeAreTaken) {
  program("exec cat <&3\n");
  std::string error, id;
  // `make_folder` returns the path and sets `id`, which is used at the end to show that the
  // genuine folder is still accepted.
  std::string made = make_folder(path("sessions"), id, error);
  ASSERT_FALSE(made.empty()) << error;
  EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(folders_held(path("sessions")), 1u);
  const std::string unmarked = std::string(32, '1'), open_to_all = std::string(32, '2');
  // This one has the right name and mode but no mark. It stays refused as long as the folder
  // around it is open to others, as SetUp's is under the usual umask; in a 0700 one the next test
  // has such a folder taken.
  fs::create_directory(path("sessions/" + unmarked));
  fs::permissions(path("sessions/" + unmarked), fs::perms::owner_all);
  test_support::write_file(path("sessions/" + unmarked + "/draft.wif"), "[WIF]");
  // The recursive copy brings the mark along, so only the mode, 0777 after the next line, tells
  // this folder from a genuine one.
  fs::copy(made, path("sessions/" + open_to_all), fs::copy_options::recursive);
  fs::permissions(path("sessions/" + open_to_all), fs::perms::all);
  EXPECT_EQ(folders_held(path("sessions")), 1u);
  for (const std::string& other : {unmarked, open_to_all}) {
    bool unknown = false;
    EXPECT_EQ(sessions_.start(other, error, unknown), nullptr) << other;
    EXPECT_TRUE(unknown) << other;
    // Access and modification times at the start of the epoch are far beyond the hour given to
    // `remove_unused`, so if the folders remain it is not for being too recent.
    timespec long_ago[2] = {{0, 0}, {0, 0}};
    utimensat(AT_FDCWD, path("sessions/" + other).c_str(), long_ago, 0);
  }
  EXPECT_EQ(remove_unused(path("sessions"), std::chrono::hours(1), {}), 0);
  EXPECT_TRUE(fs::exists(path("sessions/" + unmarked + "/draft.wif")));
  EXPECT_TRUE(fs::exists(path("sessions/" + open_to_all)));
  bool unknown = true;
  // The genuine folder was made moments ago, so the removal above left it and its browser can
  // still start in it.
  std::shared_ptr<Session> s = sessions_.start(id, error, unknown);
  EXPECT_TRUE(s) << error;
  EXPECT_FALSE(unknown);
  sessions_.stop_all([] {});
  EXPECT_TRUE(run_until([&] { return sessions_.running() == 0; }));
}

// What a server that marked no folder left: the draft kept in a folder of
// the user's alone (0700), directly in the server's folder, itself 0700.
TEST_F(SessionTest, AFolderAnEarlierServerMadeIsTakenOnlyWhereNoOneElseCouldHaveMadeIt) {
  program("exec cat <&3\n");
  const std::string id(32, 'e'), folder = path("sessions/" + id), draft = folder + "/rose.wif";
  // One departure from the folder an earlier server left. `make` applies it after the loop has
  // built that folder, and `what` names the case when a check fails.
  struct Case {
    const char* what;
    std::function<void()> make;  // after the folder as the earlier server left it
    bool taken;
  };
  std::vector<Case> cases = {
      {"as the earlier server left it", [] {}, true},
      {"the folder open to its group",
       [&] {
         // Makes the folder 0750: even reading by the group is enough for refusal.
         fs::permissions(folder, fs::perms::group_read | fs::perms::group_exec,
                         fs::perm_options::add);
       },
       false},
      {"the folder 0500",
       [&] { fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove); }, false},
      {"the server's folder open to others",
       [&] { fs::permissions(path("sessions"), fs::perms::others_exec, fs::perm_options::add); },
       false},
      {"a link to such a folder",
       [&] {
         // The real folder keeps its mode and its draft; only its place changes, so the link alone
         // must cause the refusal.
         fs::rename(folder, path("elsewhere"));
         fs::create_directory_symlink(path("elsewhere"), folder);
       },
       false},
      {"a file of the id's name",
       [&] {
         fs::remove_all(folder);
         test_support::write_file(folder, "[WIF]");
       },
       false},
      {"the mark's name a link",
       [&] { fs::create_symlink(path("outside"), folder + "/.volan-web"); }, false},
      {"the mark's name a folder", [&] { fs::create_directory(folder + "/.volan-web"); }, false},
  };
  // Only root may give a folder away, so the case is added only then. The group is left as it is
  // by -1.
  if (geteuid() == 0)
    cases.push_back(
        {"another user's folder", [&] { ASSERT_EQ(chown(folder.c_str(), 4321, -1), 0); }, false});
  for (const Case& c : cases) {
    // `remove_all` removes a link and not what it points to, so the folder that one case moves to
    // `elsewhere` needs a removal of its own.
    fs::remove_all(path("sessions"));
    fs::remove_all(path("elsewhere"));
    fs::create_directories(folder);
    // Modes are set explicitly, since those of newly made folders depend on the umask and both
    // must be exactly 0700 for the first case to be taken.
    fs::permissions(path("sessions"), fs::perms::owner_all);
    fs::permissions(folder, fs::perms::owner_all);
    test_support::write_file(draft, "[WIF]");
    c.make();
    // Taking comes first because it puts the mark in place. The lookup by id and the count must
    // then agree with its answer: the folder is known and counted once, or not at all.
    std::string taken = take_unmarked_folder(path("sessions"), id);
    EXPECT_EQ(taken, c.taken ? folder : "") << c.what;
    EXPECT_EQ(folder_of_id(path("sessions"), id), c.taken ? folder : "") << c.what;
    EXPECT_EQ(folders_held(path("sessions")), c.taken ? 1u : 0u) << c.what;
    EXPECT_FALSE(fs::exists(path("outside"))) << c.what;
    if (c.taken) {
      EXPECT_EQ(test_support::read_file(folder + "/.volan-web"), "made by volan-web\n");
      EXPECT_EQ(fs::status(folder + "/.volan-web").permissions(),
                fs::perms::owner_read | fs::perms::owner_write);
      EXPECT_EQ(test_support::read_file(draft), "[WIF]");
      // No half-made mark may be left under the temporary name.
      EXPECT_FALSE(fs::exists(folder + "/.volan-web.new"));
    } else if (fs::is_directory(folder) && !fs::is_symlink(folder)) {
      // A refused folder must not have been marked on the way. `is_directory` follows links, so
      // the linked case is excluded explicitly, and `symlink_status` judges the mark's name itself
      // and not what it leads to.
      EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(folder + "/.volan-web"))) << c.what;
    }
  }

  // Through a session: the browser's draft is where its programs work.
  fs::remove_all(path("sessions"));
  // The unmarked folder is built again and nothing here calls `take_unmarked_folder`, so it is
  // `start` itself that must take it over.
  fs::create_directories(folder);
  fs::permissions(path("sessions"), fs::perms::owner_all);
  fs::permissions(folder, fs::perms::owner_all);
  test_support::write_file(draft, "[WIF]");
  std::string error;
  bool unknown = true;
  std::shared_ptr<Session> s = sessions_.start(id, error, unknown);
  ASSERT_TRUE(s) << error;
  EXPECT_FALSE(unknown);
  EXPECT_EQ(s->folder(), folder);
  EXPECT_EQ(s->folder_id(), id);
  sessions_.stop_all([] {});
  EXPECT_TRUE(run_until([&] { return sessions_.running() == 0; }));
}

TEST_F(SessionTest, NoMoreFoldersThanAllowedAreMadeAndNoneIsRemovedForANewOne) {
  // More sessions are allowed than folders, so the refusal of the third start can only come from
  // the folders' limit.
  options_.max_sessions = 4;
  options_.max_folders = 2;
  program("exec cat <&3\n");
  std::string error;
  std::shared_ptr<Session> a = sessions_.start(error), b = sessions_.start(error);
  ASSERT_TRUE(a && b) << error;
  // Something to lose: had room been made by removing a browser's folder, this draft would be
  // gone.
  test_support::write_file(a->folder() + "/draft.wif", "[WIF]");
  EXPECT_EQ(sessions_.start(error), nullptr);
  EXPECT_EQ(error,
            "THIS SERVER HOLDS AS MANY BROWSERS' FOLDERS AS IT TAKES (2): NO NEW ONE IS MADE");
  EXPECT_EQ(folders_held(path("sessions")), 2u);
  EXPECT_TRUE(fs::exists(a->folder() + "/draft.wif"));
  // A browser that has its folder still starts sessions in it.
  bool unknown = true;
  EXPECT_TRUE(sessions_.start(a->folder_id(), error, unknown)) << error;
  sessions_.stop_all([] {});
  EXPECT_TRUE(run_until([&] { return sessions_.running() == 0; }));
}

TEST_F(SessionTest, FoldersUnusedForTheDaysKeptAreRemoved) {
  options_.max_sessions = 3;
  options_.keep_time = std::chrono::hours(24);
  program("exec cat <&3\n");
  std::string error;
  std::shared_ptr<Session> running = sessions_.start(error);
  ASSERT_TRUE(running) << error;
  // Makes a genuine folder last used the given number of hours ago. The times are set last,
  // because writing the draft into the folder would bring its modification time back to now.
  auto made = [&](long long hours_ago) {
    std::string id;
    std::string folder = make_folder(path("sessions"), id, error);
    test_support::write_file(folder + "/draft.wif", "[WIF]");
    timespec times[2] = {{std::time(nullptr) - hours_ago * 3600, 0},
                         {std::time(nullptr) - hours_ago * 3600, 0}};
    utimensat(AT_FDCWD, folder.c_str(), times, 0);
    return folder;
  };
  // With 24 hours kept, 49 is past the limit and 12 is within it.
  std::string old = made(49), recent = made(12);
  timespec long_ago[2] = {{std::time(nullptr) - 49 * 3600, 0}, {std::time(nullptr) - 49 * 3600, 0}};
  // The running session's folder is made to look just as old, so only its being in use can save
  // it.
  utimensat(AT_FDCWD, running->folder().c_str(), long_ago, 0);
  // Not one of the server's folders: left alone, however old.
  fs::create_directory(path("sessions/20200101-000000"));
  utimensat(AT_FDCWD, path("sessions/20200101-000000").c_str(), long_ago, 0);
  // This start is what triggers the removal; the checks below look at what it left.
  ASSERT_TRUE(sessions_.start(error)) << error;
  EXPECT_FALSE(fs::exists(old));
  EXPECT_TRUE(fs::exists(recent + "/draft.wif"));
  EXPECT_TRUE(fs::exists(running->folder()));  // in use
  EXPECT_TRUE(fs::exists(path("sessions/20200101-000000")));
  sessions_.stop_all([] {});
  EXPECT_TRUE(run_until([&] { return sessions_.running() == 0; }));
}

TEST_F(SessionTest, NoMoreSessionsThanAllowedRunAtOnce) {
  program("exec cat <&3\n");
  std::string error;
  std::shared_ptr<Session> s = sessions_.start(error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(sessions_.start(error), nullptr);
  EXPECT_EQ(error, "ALL 1 SESSIONS THIS SERVER TAKES ARE IN USE");
  bool none = false;
  // `then` is called from a handler, so the flag can turn true only while `run_until` runs, and by
  // that time no session may be left.
  sessions_.stop_all([&] { none = true; });
  EXPECT_TRUE(run_until([&] { return none; }));
  EXPECT_EQ(sessions_.running(), 0u);
  // The place of the stopped session is free again.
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
  // The page is named by its address, so the session can tell whether the one leaving is still its
  // viewer. The end is due after the reconnect time, one second in this fixture.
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
  // Set before the program is let go, so the callback cannot be missed.
  s->when_room([&] { room = true; });
  test_support::write_file(path("go"), "");
  ASSERT_TRUE(run_until([&] { return room; }));
  std::string keys = s->folder() + "/keys";
  EXPECT_TRUE(
      run_until([&] { return fs::exists(keys) && fs::file_size(keys) == taken * key.size(); }));
  // The bound must leave room for ordinary fast typing and pasting: the page is not to be held
  // back after a handful of keys.
  EXPECT_GT(taken, 1000u);
  s->stop();
  EXPECT_TRUE(run_until([&] { return s->ended(); }));
}

// The descriptors a process holds, by number.
std::set<int> descriptors_of(pid_t pid) {
  // Linux lists a process's open descriptors here as entries named by number. With the error code
  // given, a process that has gone yields an empty set and no exception.
  std::set<int> fds;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
    fds.insert(std::stoi(e.path().filename()));
  return fds;
}

// The kernel's name for the process, without its newline. It changes on exec, which tells when the
// shell has become the program it runs.
std::string command_of(pid_t pid) {
  std::string name = test_support::read_file("/proc/" + std::to_string(pid) + "/comm");
  return name.substr(0, name.find('\n'));
}

TEST_F(SessionTest, TheProgramsHoldOnlyTheirOwnDescriptorsHoweverHighTheServers) {
  // One of the server's own, far above the usual limit, and not close-on-exec.
  rlimit l{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &l), 0);
  // A descriptor's number must be below the soft limit, which cannot be raised past the hard one,
  // so 1500 needs a hard limit of at least 1501.
  if (l.rlim_max != RLIM_INFINITY && l.rlim_max <= 1500) GTEST_SKIP() << "no descriptor 1500 here";
  // At least 2048, but no more than the hard limit: a soft limit of 1024 under a hard one of 1800
  // becomes 1800.
  rlimit raised{std::max<rlim_t>(l.rlim_cur, 2048), l.rlim_max};
  if (l.rlim_max != RLIM_INFINITY) raised.rlim_cur = std::min(raised.rlim_cur, l.rlim_max);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &raised), 0);
  int null = open("/dev/null", O_RDONLY);
  ASSERT_GE(null, 0);
  // `dup2` leaves close-on-exec off in the copy, so an exec would pass it on unless it is closed
  // for the child.
  int high = dup2(null, 1500);
  close(null);
  ASSERT_EQ(high, 1500);
  program("exec sleep 60\n");
  std::string error;
  std::shared_ptr<Session> s = sessions_.start(error);
  // The descriptor and the limit are put back before the start is asserted, so a failure there
  // does not leave them changed for later tests.
  close(high);
  setrlimit(RLIMIT_NOFILE, &l);
  ASSERT_TRUE(s) << error;
  // Until the exec the shell may hold its script open on a descriptor of its own, which would
  // spoil the exact comparison.
  ASSERT_TRUE(run_until([&] { return command_of(s->pid()) == "sleep"; }));
  // Standard input and output, the server's standard error, the channel.
  EXPECT_EQ(descriptors_of(s->pid()), (std::set<int>{0, 1, 2, 3}));
  s->stop();
  EXPECT_TRUE(run_until([&] { return s->ended(); }));
}

}  // namespace
}  // namespace volan::web
