// volan-web's pages and their sessions: the menu run in a folder of its
// own, the screen on the wire, a browser's folder shared by its pages, the
// sessions allowed, a reloaded or a closed page, a session killed, a page
// that never reads, each browser's place at the loom, the folders allowed,
// a folder an earlier server made.
#include <gtest/gtest.h>

#include "web/live_server.h"

namespace volan::web_testing {
namespace {

TEST_F(Server, APageRunsTheMenuInAFolderOfItsOwnUntilTheSuiteEnds) {
  PageSocket page;
  std::string id = open_page(page);
  EXPECT_EQ(id.size(), 32u);
  std::string menu = page.screen_showing("ENTER YOUR SELECTED NUMBER");
  EXPECT_NE(menu.find("WEAVING MENU"), std::string::npos) << menu;
  EXPECT_NE(menu.find("5. DALWICK'S *TIDYDRAW* DRAWDOWN PROGRAM"), std::string::npos);
  page.type("12");
  EXPECT_NE(page.text_holding("ended"), "") << page.last_screen();
  EXPECT_NE(page.last_text().find("THE SESSION HAS ENDED"), std::string::npos);
  EXPECT_FALSE(session_folder().empty());
}

// A key typed at a question changes a cell or two: on the wire, with the
// stream remembering the screens before, a few bytes, where the whole
// screen was some 400 bytes compressed.
TEST_F(Server, AKeyCostsAFewBytesOnTheWire) {
  PageSocket page;
  open_page(page);
  page.screen_showing("ENTER YOUR SELECTED NUMBER");
  std::vector<std::size_t> first = page.take_wire_bytes();
  ASSERT_FALSE(first.empty());
  // One key at a time, each screen waited for (screens not yet sent give
  // way to the newest, whole).
  std::string typed;
  for (char c : std::string("ABCDEFGHIJ")) {
    page.key({Key::character, static_cast<std::uint8_t>(c)});
    typed += c;
    EXPECT_NE(page.screen_showing("NUMBER? " + typed), "") << page.last_screen();
  }
  std::vector<std::size_t> keys = page.take_wire_bytes();
  EXPECT_GE(keys.size(), 10u);
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_LE(keys[i], 24u) << i;
}

TEST_F(Server, ABrowsersPagesShareItsFolderAndAnIdNotTheServersIsRefused) {
  PageSocket first;
  open_page(first);
  std::string folder = folder_in(first.last_text());
  ASSERT_EQ(folder.size(), 32u) << first.last_text();
  EXPECT_TRUE(fs::is_directory(path("sessions/" + folder)));
  // An id this server did not make: refused in words, no folder made for it.
  PageSocket stranger;
  int status = 0;
  ASSERT_TRUE(
      stranger.open(port_, with_key("/session", "&folder=" + std::string(32, '0')), status));
  EXPECT_EQ(stranger.text_holding("unknown_folder"),
            "{\"unknown_folder\":\"THIS BROWSER'S FOLDER IS NOT ON THIS SERVER: A NEW ONE IS MADE "
            "FOR IT\"}");
  EXPECT_FALSE(fs::exists(path("sessions/" + std::string(32, '0'))));
  // A second tab of the same browser: a session of its own in the same folder.
  PageSocket second;
  ASSERT_TRUE(second.open(port_, with_key("/session", "&folder=" + folder), status)) << status;
  std::string said = second.text_holding("\"session\"");
  EXPECT_EQ(folder_in(said), folder);
  EXPECT_NE(session_of(said), session_of(first.last_text()));
  EXPECT_NE(second.screen_showing("WEAVING MENU"), "");
  EXPECT_EQ(std::distance(fs::directory_iterator(path("sessions")), fs::directory_iterator()), 1);
}

TEST_F(Server, APageWithoutADecompressorGetsThePayloadsAsTheyAre) {
  PageSocket page;
  page.plain();
  open_page(page);
  EXPECT_NE(page.screen_showing("ENTER YOUR SELECTED NUMBER"), "");
  page.take_wire_bytes();
  page.type("7", false);
  EXPECT_NE(page.screen_showing("NUMBER? 7"), "") << page.last_screen();
  // The length, the update's head, one run of one cell.
  std::vector<std::size_t> sizes = page.take_wire_bytes();
  EXPECT_NE(std::find(sizes.begin(), sizes.end(), 4 + web::update_header + web::run_header + 2),
            sizes.end())
      << testing::PrintToString(sizes);
}

TEST_F(Server, AtMostTheSessionsAllowedRunAtOnce) {
  PageSocket a, b, c;
  open_page(a);
  open_page(b);
  // The page beyond them is told why in words, and no session starts for it.
  int status = 0;
  EXPECT_TRUE(c.open(port_, with_key("/session"), status)) << status;
  EXPECT_EQ(c.text_holding("refused"),
            "{\"refused\":\"ALL 2 SESSIONS THIS SERVER TAKES ARE IN USE\"}");
  EXPECT_FALSE(c.next(5s));  // then closed
  EXPECT_EQ(std::distance(fs::directory_iterator(path("sessions")), fs::directory_iterator()), 2);
  // One ended, a place is free again.
  a.screen_showing("ENTER YOUR SELECTED NUMBER");
  a.type("12");
  a.text_holding("ended");
  PageSocket d;
  EXPECT_NE(open_page(d), "");
  EXPECT_NE(d.screen_showing("WEAVING MENU"), "");
}

TEST_F(Server, AReloadedPageGetsItsSessionBackAndAClosedOneEnds) {
  std::string id;
  {
    PageSocket page;
    id = open_page(page);
    page.screen_showing("ENTER YOUR SELECTED NUMBER");
    page.type("5");
    // Gone in the middle of the switch, without a word.
    page.drop();
  }
  PageSocket again;
  EXPECT_EQ(open_page(again, id), id);
  EXPECT_NE(again.screen_showing("WIF FILE TO OPEN"), "") << again.last_screen();
  again.drop();
  // Not back within the two seconds allowed: the programs end.
  std::this_thread::sleep_for(6s);
  PageSocket late;
  std::string other = open_page(late, id);
  EXPECT_NE(other, id);
  EXPECT_NE(late.screen_showing("WEAVING MENU"), "");
}

TEST_F(Server, AKilledSessionOrABadPageLeavesTheOthersRunning) {
  PageSocket killed, fine;
  open_page(killed);
  killed.screen_showing("ENTER YOUR SELECTED NUMBER");
  // Its programs, found by their working directory, the session's folder.
  std::string folder = session_folder();
  int found = 0;
  for (const auto& p : fs::directory_iterator("/proc")) {
    std::error_code ec;
    fs::path cwd = fs::read_symlink(p.path() / "cwd", ec);
    if (!ec && cwd == fs::path(folder)) found += kill(std::stoi(p.path().filename()), SIGKILL) == 0;
  }
  EXPECT_EQ(found, 1);
  EXPECT_NE(killed.text_holding("ended"), "");
  open_page(fine);
  fine.screen_showing("ENTER YOUR SELECTED NUMBER");
  // A thousand keys at once, and a frame that is no key. A line holds 255
  // characters: the keys past them ring the bell and are not taken.
  fine.raw("not a key");
  for (int i = 0; i < 1000; ++i) fine.key({Key::character, 'x'});
  for (int i = 0; i < 255; ++i) fine.key({Key::backspace});
  fine.type("12");
  EXPECT_NE(fine.text_holding("ended", 60s), "") << fine.last_screen();
  EXPECT_EQ(fine.bells(), 1000 - 255);
  // The server still takes pages.
  PageSocket next;
  EXPECT_NE(open_page(next), "");
  EXPECT_NE(next.screen_showing("WEAVING MENU"), "");
}

TEST_F(Server, APageThatNeverReadsHasItsKeysTakenAndItsBellsCounted) {
  PageSocket page;
  open_page(page, "", true);
  page.screen_showing("ENTER YOUR SELECTED NUMBER");
  double cpu = cpu_seconds(pid_);
  // The line filled, then keys that ring the bell, none of it read; then
  // screens while the bells wait to be written.
  constexpr int bells = 200000;
  for (int i = 0; i < 255 + bells; ++i) page.key({Key::character, 'x'});
  for (int i = 0; i < 16; ++i) {
    page.key({Key::backspace});
    page.key({Key::character, 'y'});
  }
  for (int i = 0; i < 255; ++i) page.key({Key::backspace});
  page.type("12");
  EXPECT_NE(page.text_holding("ended", 120s), "") << page.last_screen();
  EXPECT_EQ(page.bells(), bells);
  // The screens that waited gave way to the whole screen: each update read
  // applied to the screen before it.
  EXPECT_EQ(page.bad_updates(), 0);
  // Those that rang while the page was behind came as one message.
  EXPECT_LT(page.bell_messages(), bells);
  // Each key's cost does not grow with what waits for the page.
  double used = cpu_seconds(pid_) - cpu;
  EXPECT_LT(used, 60.0);
  std::cout << "server CPU for " << bells << " bells: " << used << " s\n";
}

// Two browsers weave the same draft: each one's place at the loom is kept
// in its own folder, none in the server's user's state folder, and one
// browser's place is not the other's.
TEST_F(Server, EachBrowsersPlaceAtTheLoomIsItsOwn) {
  stop();
  setenv("XDG_STATE_HOME", path("servers-state").c_str(), 1);
  start({});
  unsetenv("XDG_STATE_HOME");
  auto weave = [&](PageSocket& page, int picks) {
    std::string s = "&session=" + open_page(page);
    EXPECT_EQ(
        request(http::verb::post, with_key("/file", s + "&name=rose.wif"), small_wif("0,0,255"))
            .status,
        201);
    page.screen_showing("ENTER YOUR SELECTED NUMBER");
    page.type("5");
    page.screen_showing("WIF FILE TO OPEN");
    page.type("rose.wif");
    EXPECT_NE(page.screen_showing("THREAD 1 OF 2"), "") << page.last_screen();
    page.type("A", false);
    std::string shown = page.screen_showing("AT THE LOOM");
    for (int i = 0; i < picks; ++i) page.key({Key::character, ' '});
    return shown;
  };
  PageSocket first, second;
  weave(first, 1);
  std::string folder = session_folder();
  std::string place = folder + "/.state/volan/places.db";
  ASSERT_NE(first.screen_showing("PICK 2 OF 2, REPEAT 1"), "") << first.last_screen();
  EXPECT_TRUE(fs::exists(place));
  // The second browser comes to the same draft at its first pick.
  std::string shown = weave(second, 0);
  EXPECT_NE(shown.find("PICK 1 OF 2, REPEAT 1"), std::string::npos) << shown;
  EXPECT_FALSE(fs::exists(path("servers-state")));
  int places = 0;
  for (const auto& e : fs::directory_iterator(path("sessions")))
    places += fs::exists(e.path() / ".state/volan/places.db");
  EXPECT_EQ(places, 2);
}

TEST_F(Server, NoMoreFoldersThanTheServerTakesAreMade) {
  stop();
  start({"--folders", "1"});
  PageSocket first;
  open_page(first);
  std::string folder = folder_in(first.last_text());
  ASSERT_EQ(folder.size(), 32u);
  PageSocket stranger;
  int status = 0;
  ASSERT_TRUE(stranger.open(port_, with_key("/session"), status));
  EXPECT_EQ(stranger.text_holding("refused"),
            "{\"refused\":\"THIS SERVER HOLDS AS MANY BROWSERS' FOLDERS AS IT TAKES (1): NO NEW "
            "ONE IS MADE\"}");
  EXPECT_EQ(std::distance(fs::directory_iterator(path("sessions")), fs::directory_iterator()), 1);
  // The browser whose folder it is still works in it.
  PageSocket again;
  ASSERT_TRUE(again.open(port_, with_key("/session", "&folder=" + folder), status)) << status;
  EXPECT_EQ(folder_in(again.text_holding("\"session\"")), folder);
}

TEST_F(Server, ABrowsersFolderAnEarlierServerMadeIsTakenWithItsFiles) {
  stop();
  log_file_ = path("server.log");
  start({});
  ASSERT_EQ(fs::status(path("sessions")).permissions() & fs::perms::all, fs::perms::owner_all);
  // As a server that marked no folder left them: the weaver's draft in each.
  const std::string earlier(32, 'a'), open_to_group(32, 'b'), link(32, 'c');
  const std::string rose = small_wif("255,0,0");
  for (const std::string& f : {earlier, open_to_group}) {
    fs::create_directory(path("sessions/" + f));
    test_support::write_file(path("sessions/" + f + "/rose.wif"), rose);
  }
  fs::permissions(path("sessions/" + earlier), fs::perms::owner_all);
  fs::permissions(path("sessions/" + open_to_group),
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  fs::create_directory(path("elsewhere"));
  fs::permissions(path("elsewhere"), fs::perms::owner_all);
  test_support::write_file(path("elsewhere/rose.wif"), rose);
  fs::create_directory_symlink(path("elsewhere"), path("sessions/" + link));

  // Another's to see, or a link: refused as before, and left as it was.
  int status = 0;
  for (const std::string& other : {open_to_group, link}) {
    PageSocket refused;
    ASSERT_TRUE(refused.open(port_, with_key("/session", "&folder=" + other), status)) << status;
    EXPECT_EQ(refused.text_holding("unknown_folder"),
              "{\"unknown_folder\":\"THIS BROWSER'S FOLDER IS NOT ON THIS SERVER: A NEW ONE IS "
              "MADE FOR IT\"}")
        << other;
    EXPECT_FALSE(fs::exists(fs::symlink_status(path("sessions/" + other + "/.volan-web"))))
        << other;
    EXPECT_EQ(test_support::read_file(path("sessions/" + other + "/rose.wif")), rose) << other;
  }
  EXPECT_TRUE(fs::is_symlink(path("sessions/" + link)));
  EXPECT_EQ(std::distance(fs::directory_iterator(path("elsewhere")), fs::directory_iterator()), 1);

  // As the earlier server left it: taken, with the weaver's draft.
  PageSocket page;
  ASSERT_TRUE(page.open(port_, with_key("/session", "&folder=" + earlier), status)) << status;
  std::string said = page.text_holding("\"session\"");
  EXPECT_EQ(folder_in(said), earlier) << said;
  std::string s = "&session=" + session_of(said);
  Reply list = get(with_key("/files", s));
  EXPECT_NE(list.body.find("{\"name\":\"rose.wif\",\"size\":" + std::to_string(rose.size())),
            std::string::npos)
      << list.body;
  EXPECT_EQ(get(with_key("/file", s + "&name=rose.wif")).body, rose);
  EXPECT_NE(page.screen_showing("WEAVING MENU"), "");
  // Taken once: the browser's next page finds it the server's.
  PageSocket again;
  ASSERT_TRUE(again.open(port_, with_key("/session", "&folder=" + earlier), status)) << status;
  EXPECT_EQ(folder_in(again.text_holding("\"session\"")), earlier);
  // Said once, and of that folder alone.
  EXPECT_EQ(test_support::read_file(path("server.log")),
            "volan-web: " + path("sessions/" + earlier) +
                ": a browser's folder an earlier volan-web made, taken as this server's (marked "
                "now) for its browser\n");
}

}  // namespace
}  // namespace volan::web_testing
