// A session's folder over HTTP: files listed, uploaded, downloaded and
// converted, never reaching outside the folder (typed names, links swapped
// in), names that are not UTF-8, slow downloads, read-only files, the
// folder's limit, and files removed.
#include <gtest/gtest.h>

#include "web/live_server.h"

namespace volan::web_testing {
namespace {

TEST_F(Server, TypedNamesReachOnlyTheSessionFolder) {
  PageSocket page;
  open_page(page);
  page.screen_showing("ENTER YOUR SELECTED NUMBER");
  page.type("5");
  page.screen_showing("WIF FILE TO OPEN");
  page.type("/etc/hostname");
  EXPECT_NE(page.screen_showing("CANNOT OPEN /etc/hostname: PERMISSION DENIED"), "")
      << page.last_screen();
  page.type("../../x.wif");
  EXPECT_NE(page.screen_showing("CANNOT OPEN ../../x.wif: PERMISSION DENIED"), "")
      << page.last_screen();
}

TEST_F(Server, FilesGoUpAndDownAndStayInTheirFolder) {
  PageSocket page;
  std::string id = open_page(page);
  page.screen_showing("ENTER YOUR SELECTED NUMBER");
  const std::string wif =
      "[WIF]\r\nVersion=1.1\r\nDate=April 20, 1997\r\nDevelopers=wif@mhsoft.com\r\n"
      "Source Program=test\r\n[CONTENTS]\r\nWEAVING=yes\r\nWARP=yes\r\nWEFT=yes\r\n"
      "THREADING=yes\r\nTIEUP=yes\r\nTREADLING=yes\r\n[WEAVING]\r\nShafts=2\r\nTreadles=2\r\n"
      "Rising Shed=yes\r\n[WARP]\r\nThreads=2\r\nColor=1\r\n[WEFT]\r\nThreads=2\r\nColor=2\r\n"
      "[COLOR PALETTE]\r\nEntries=2\r\nRange=0,255\r\n[COLOR TABLE]\r\n1=0,0,0\r\n2=255,255,255\r\n"
      "[THREADING]\r\n1=1\r\n2=2\r\n[TIEUP]\r\n1=1\r\n2=2\r\n[TREADLING]\r\n1=1\r\n2=2\r\n";
  std::string s = "&session=" + id;
  auto file = [&](const std::string& name, const std::string& more = "") {
    return with_key("/file", s + "&name=" + name + more);
  };
  EXPECT_EQ(request(http::verb::post, file("plain.wif"), wif).status, 201);
  EXPECT_EQ(request(http::verb::post, file("plain.wif"), "[WIF]").status, 409);
  // Replaced when asked, the old file kept until then.
  EXPECT_EQ(request(http::verb::post, file("again.wif"), "[WIF]\r\n").status, 201);
  EXPECT_EQ(request(http::verb::post, file("again.wif", "&replace=yes"), wif).status, 201);
  EXPECT_EQ(request(http::verb::post, file("notes.txt"), "hello").status, 415);
  EXPECT_EQ(request(http::verb::post, file("big.wif"), std::string((4 << 20) + 1, 'x')).status,
            413);
  EXPECT_EQ(request(http::verb::post, file("edge.wif"), std::string(4 << 20, 'x')).status, 201);
  for (const char* bad : {"..%2Fx.wif", "%2Fetc%2Fx.wif", ".hidden.wif", "a%0Ab.wif", ""})
    EXPECT_EQ(request(http::verb::post, file(bad), wif).status, 400) << bad;
  EXPECT_EQ(get(file("..%2F..%2Fetc%2Fpasswd")).status, 400);
  EXPECT_EQ(get(with_key("/files", "&session=nosuch")).status, 404);

  std::string folder = session_folder();
  EXPECT_EQ(test_support::read_file(folder + "/plain.wif"), wif);
  EXPECT_FALSE(fs::exists(path("sessions/big.wif")));
  // A link in the folder is not followed out of it.
  fs::create_symlink("/etc/passwd", folder + "/link.wif");
  EXPECT_EQ(get(file("link.wif")).status, 404);
  EXPECT_EQ(test_support::read_file(folder + "/again.wif"), wif);
  // Nor is a link replaced, or written through.
  const std::string outside = path("outside.wif");
  test_support::write_file(outside, "[WIF]\r\n");
  fs::create_symlink(outside, folder + "/out.wif");
  EXPECT_EQ(request(http::verb::post, file("out.wif", "&replace=yes"), wif).status, 409);
  EXPECT_EQ(request(http::verb::post, file("out.wif"), wif).status, 409);
  EXPECT_EQ(test_support::read_file(outside), "[WIF]\r\n");
  EXPECT_TRUE(fs::is_symlink(folder + "/out.wif"));

  Reply list = get(with_key("/files", s));
  EXPECT_EQ(list.status, 200);
  EXPECT_NE(list.body.find("{\"name\":\"plain.wif\",\"size\":" + std::to_string(wif.size()) +
                           ",\"as\":\"png\","),
            std::string::npos)
      << list.body;
  EXPECT_EQ(list.body.find("link.wif"), std::string::npos);

  Reply back = get(file("plain.wif"));
  EXPECT_EQ(back.status, 200);
  EXPECT_EQ(back.body, wif);
  Reply png = get(file("plain.wif", "&as=png"));
  EXPECT_EQ(png.status, 200);
  EXPECT_EQ(png.type, "image/png");
  EXPECT_EQ(png.body.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(get(file("plain.wif", "&as=pdf")).status, 400);

  // Fiberworks and WeavePoint drafts are drawn too.
  const std::string dtx =
      "@@StartDTX\n%%version 1\n\n@@Info\n%%shafts 2\n%%treadles 2\n%%ends 2\n%%picks 2\n\n"
      "@@Threading\n1 2\n\n@@Tieup\n10\n01\n\n@@Treadling\n1 2\n\n@@EndDTX\n";
  // The mark, version, one treadle a pick; 2 harnesses, 2 treadles; 2 ends and
  // 2 picks; then the threading, warp and weft colours, tie-up and treadling,
  // 66 bytes not read and the colour table.
  const unsigned char wpo_bytes[] = {123, 7, 101, 10, 2, 2, 0, 0, 0, 20, 24, 0, 0, 0,
                                     2,   0, 2,   0,  0, 0, 0, 0, 0, 0,  0,  2, 1, 2,
                                     0,   2, 0,   0,  0, 2, 1, 1, 1, 2,  0,  2, 1, 2};
  const unsigned char wpo_table[] = {2, 255, 255, 255, 0, 0, 160};
  const std::string wpo = std::string(reinterpret_cast<const char*>(wpo_bytes), sizeof wpo_bytes) +
                          std::string(66, '\0') +
                          std::string(reinterpret_cast<const char*>(wpo_table), sizeof wpo_table);
  EXPECT_EQ(request(http::verb::post, file("plain.dtx"), dtx).status, 201);
  EXPECT_EQ(request(http::verb::post, file("plain.wpo"), wpo).status, 201);
  Reply more = get(with_key("/files", s));
  EXPECT_NE(more.body.find("{\"name\":\"plain.dtx\",\"size\":" + std::to_string(dtx.size()) +
                           ",\"as\":\"png\","),
            std::string::npos)
      << more.body;
  for (const char* name : {"plain.dtx", "plain.wpo"}) {
    Reply drawn = get(file(name, "&as=png"));
    EXPECT_EQ(drawn.status, 200) << name << ": " << drawn.body;
    EXPECT_EQ(drawn.body.substr(0, 8), "\x89PNG\r\n\x1a\n") << name;
  }

  // The printer's file, as printed by the estimate program, and as a PDF.
  test_support::write_file(folder + "/printer.txt", "A PRINTED LINE\r\n");
  Reply pdf = get(file("printer.txt", "&as=pdf"));
  EXPECT_EQ(pdf.status, 200);
  EXPECT_EQ(pdf.body.substr(0, 5), "%PDF-");
}

TEST_F(Server, ALinkSwappedInAfterTheLookReachesNothingOutsideTheFolder) {
  PageSocket page;
  std::string s = "&session=" + open_page(page);
  auto file = [&](const std::string& name, const std::string& more = "") {
    return with_key("/file", s + "&name=" + name + more);
  };
  const std::string inside = small_wif("0,0,0"), outside = small_wif("255,0,0");
  ASSERT_EQ(request(http::verb::post, file("in.wif"), inside).status, 201);
  ASSERT_EQ(request(http::verb::post, file("out.wif"), outside).status, 201);
  const std::string inside_png = get(file("in.wif", "&as=png")).body;
  const std::string outside_png = get(file("out.wif", "&as=png")).body;
  ASSERT_EQ(inside_png.substr(0, 4), "\x89PNG");
  ASSERT_NE(inside_png, outside_png);
  const std::string outside_file = path("outside.wif");
  test_support::write_file(outside_file, outside);

  // Another process of the weaver's swaps the name between the folder's
  // own file and a link out of it, as fast as it can, for a bounded time.
  std::string folder = session_folder();
  test_support::write_file(folder + "/.keep", inside);
  pid_t swapper = fork();
  ASSERT_GE(swapper, 0);
  if (swapper == 0) {
    std::string name = folder + "/swap.wif", link = folder + "/.l", plain = folder + "/.p";
    auto until = std::chrono::steady_clock::now() + 120s;
    while (std::chrono::steady_clock::now() < until) {
      symlink(outside_file.c_str(), link.c_str());
      rename(link.c_str(), name.c_str());
      ::link((folder + "/.keep").c_str(), plain.c_str());
      rename(plain.c_str(), name.c_str());
    }
    _exit(0);
  }
  int drawn = 0, read = 0;
  for (int i = 0; i < 80; ++i) {
    Reply png = get(file("swap.wif", "&as=png"));
    if (png.status == 200) {
      EXPECT_EQ(png.body, inside_png) << "try " << i;
      drawn += 1;
    }
    Reply plain = get(file("swap.wif"));
    if (plain.status == 200) {
      EXPECT_EQ(plain.body, inside) << "try " << i;
      read += 1;
    }
  }
  for (int i = 0; i < 300; ++i)
    request(http::verb::post, file("swap.wif", "&replace=yes"), small_wif("0,0,255"));
  kill(swapper, SIGKILL);
  waitpid(swapper, nullptr, 0);
  EXPECT_EQ(test_support::read_file(outside_file), outside);
  std::cout << drawn << " of 80 drawn and " << read << " of 80 read while swapped\n";
}

TEST_F(Server, ANameThatIsNotUtf8IsListedAndDownloadedByItsEscapedForm) {
  PageSocket page;
  std::string s = "&session=" + open_page(page);
  std::string folder = session_folder();
  test_support::write_file(folder + "/caf\xe9.wif", small_wif("0,0,0"));
  Reply list = get(with_key("/files", s));
  EXPECT_EQ(list.status, 200);
  // The name listed is UTF-8 (U+F7E9 for the byte E9), the list whole.
  EXPECT_NE(list.body.find("{\"name\":\"caf\xef\x9f\xa9.wif\",\"size\":"), std::string::npos)
      << list.body;
  EXPECT_EQ(list.body.find('\xe9'), std::string::npos);
  Reply back = get(with_key("/file", s + "&name=caf%EF%9F%A9.wif"));
  EXPECT_EQ(back.status, 200);
  EXPECT_EQ(back.body, small_wif("0,0,0"));
  EXPECT_EQ(get(with_key("/file", s + "&name=caf%EF%9F%A9.wif&as=png")).status, 200);
}

// `count` connections sending the request `ask` whose answers have begun (the
// status line came) and which read no more, their receive buffers small so
// that the server's writes wait: their descriptors, for the test to close.
std::vector<int> slow_readers(unsigned short port, const std::string& ask, int count) {
  std::vector<int> slow;
  for (int i = 0; i < count; ++i) {
    int fd = raw_connect(port);
    EXPECT_GE(fd, 0);
    if (fd < 0) break;
    int small = 4096;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    send(fd, ask.data(), ask.size(), MSG_NOSIGNAL);
    slow.push_back(fd);
  }
  for (int fd : slow) {
    timeval tv{60, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char line[12];
    EXPECT_EQ(recv(fd, line, sizeof line, MSG_WAITALL), 12);
    EXPECT_EQ(std::string(line, 12), "HTTP/1.1 200");
  }
  return slow;
}

TEST_F(Server, DownloadsAPageIsSlowToTakeCostTheServerLittleMemory) {
  PageSocket page;
  std::string s = "&session=" + open_page(page);
  // A large file the program saved (it does not pass through an upload).
  std::string big(32 << 20, 'x');
  test_support::write_file(session_folder() + "/big.txt", big);
  std::size_t before = resident_bytes(pid_);
  std::vector<int> slow = slow_readers(
      port_, head("GET " + with_key("/file", s + "&name=big.txt"), "127.0.0.1:" + port_text()), 8);
  std::size_t after = resident_bytes(pid_);
  std::cout << "resident with 8 downloads of 32 MB untaken: " << before / 1024 << " KB -> "
            << after / 1024 << " KB\n";
  // Held whole, the eight would be 256 MB.
  EXPECT_LT(after, before + (64u << 20));
  for (int fd : slow) close(fd);
  // The file as it is, whole.
  Reply whole = get(with_key("/file", s + "&name=big.txt"));
  EXPECT_EQ(whole.status, 200);
  EXPECT_EQ(whole.body.size(), big.size());
  EXPECT_TRUE(whole.body == big);
}

// A tool's result is sent from its file too (the whole PDF, as the first
// request shows): pages slow to take large PDFs cost the server little
// memory.
TEST_F(Server, ConversionsAPageIsSlowToTakeCostTheServerLittleMemory) {
  PageSocket page;
  std::string s = "&session=" + open_page(page);
  // A printout of letters that compress badly, so its PDF is large too.
  std::string printout;
  std::uint32_t seed = 1;
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,-";
  for (int line = 0; line < 60000; ++line) {
    for (int c = 0; c < 78; ++c) {
      seed = seed * 1103515245u + 12345u;
      printout += letters[(seed >> 16) % letters.size()];
    }
    printout += "\r\n";
  }
  test_support::write_file(session_folder() + "/printer.txt", printout);
  Reply whole = get(with_key("/file", s + "&name=printer.txt&as=pdf"));
  ASSERT_EQ(whole.status, 200) << whole.body;
  ASSERT_EQ(whole.body.substr(0, 5), "%PDF-");
  EXPECT_EQ(whole.body.substr(whole.body.size() - 6), "%%EOF\n");
  ASSERT_GT(whole.body.size(), 3u << 20);

  std::size_t before = resident_bytes(pid_);
  // Each converted before it is answered.
  std::vector<int> slow = slow_readers(
      port_,
      head("GET " + with_key("/file", s + "&name=printer.txt&as=pdf"), "127.0.0.1:" + port_text()),
      4);
  std::size_t after = resident_bytes(pid_);
  std::cout << "resident with 4 PDFs of " << whole.body.size() / 1024
            << " KB untaken: " << before / 1024 << " KB -> " << after / 1024 << " KB\n";
  // Held whole, the four would be 4 times the PDF.
  EXPECT_LT(after, before + 2 * whole.body.size());
  for (int fd : slow) close(fd);
}

TEST_F(Server, AReadOnlyFileIsNotReplacedAndAFolderHoldsNoMoreThanItsLimit) {
  stop();
  start({"--folder", path("deep/er"), "--folder-limit", "10KB"});
  // The server's folder, and those it made above it, are the weaver's alone.
  for (const char* made : {"deep", "deep/er"})
    EXPECT_EQ(fs::status(path(made)).permissions() & fs::perms::all, fs::perms::owner_all) << made;
  PageSocket page;
  std::string s = "&session=" + open_page(page);
  auto file = [&](const std::string& name, const std::string& more = "") {
    return with_key("/file", s + "&name=" + name + more);
  };
  ASSERT_EQ(request(http::verb::post, file("kept.wif"), "[WIF] kept").status, 201);
  std::string folder;
  for (const auto& e : fs::directory_iterator(path("deep/er"))) folder = e.path().string();
  fs::permissions(folder + "/kept.wif", fs::perms::owner_read);
  Reply refused = request(http::verb::post, file("kept.wif", "&replace=yes"), "[WIF] new");
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.body, "THE FILE IS READ-ONLY\n");
  EXPECT_EQ(test_support::read_file(folder + "/kept.wif"), "[WIF] kept");

  EXPECT_EQ(request(http::verb::post, file("a.wif"), std::string(6000, 'a')).status, 201);
  Reply full = request(http::verb::post, file("b.wif"), std::string(6000, 'b'));
  EXPECT_EQ(full.status, 507);
  EXPECT_EQ(full.body, "THE FOLDER HOLDS AT MOST 10 KB: THIS FILE WOULD PASS IT\n");
  EXPECT_FALSE(fs::exists(folder + "/b.wif"));
}

// A file removed by the page: with the key and from this server's page
// only, by a plain name of the folder; a link removed, never what it names;
// the server's own mark and the programs' state, a folder, a read-only file
// and a file that is not there refused in words.
TEST_F(Server, AFileIsRemovedOnlyFromItsFolderAndOnlyByItsName) {
  PageSocket page;
  std::string s = "&session=" + open_page(page);
  std::string folder = session_folder();
  auto remove = [&](const std::string& name, const std::string& origin = "",
                    const std::string& key = "") {
    std::string target = key.empty() ? with_key("/file", s + "&name=" + name)
                                     : "/file?key=" + key + s + "&name=" + name;
    return request(http::verb::delete_, target, "", origin);
  };
  for (const char* name : {"old draft.wif", "kept.wif"})
    test_support::write_file(folder + "/" + name, small_wif("0,0,0"));

  EXPECT_EQ(remove("kept.wif", "", std::string(32, '0')).status, 403);
  EXPECT_EQ(remove("kept.wif", "http://evil.example").status, 403);
  EXPECT_EQ(request(http::verb::delete_, "/file?session=x&name=kept.wif").status, 403);
  EXPECT_TRUE(fs::exists(folder + "/kept.wif"));

  Reply removed = remove("old%20draft.wif", "http://127.0.0.1:" + port_text());
  EXPECT_EQ(removed.status, 200);
  EXPECT_EQ(removed.body, "REMOVED old draft.wif\n");
  EXPECT_FALSE(fs::exists(folder + "/old draft.wif"));
  Reply again = remove("old%20draft.wif");
  EXPECT_EQ(again.status, 404);
  EXPECT_EQ(again.body, "NO SUCH FILE\n");

  // Outside the folder, or the server's own: not a name of it.
  test_support::write_file(path("outside.wif"), "[WIF]\r\n");
  fs::create_directories(path("sessions/other"));
  test_support::write_file(path("sessions/other/theirs.wif"), "[WIF]\r\n");
  for (const char* bad : {"..%2F..%2Foutside.wif", "..%2Fother%2Ftheirs.wif", "%2Ftmp%2Fx.wif",
                          ".volan-web", ".state", "", "..", "a%2F..%2Fkept.wif"})
    EXPECT_EQ(remove(bad).status, 400) << bad;
  EXPECT_TRUE(fs::exists(path("outside.wif")));
  EXPECT_TRUE(fs::exists(path("sessions/other/theirs.wif")));
  EXPECT_TRUE(fs::exists(folder + "/.volan-web"));
  EXPECT_TRUE(fs::exists(folder + "/kept.wif"));

  // A link is removed itself; what it names stays.
  fs::create_symlink(path("outside.wif"), folder + "/link.wif");
  fs::create_symlink(folder + "/kept.wif", folder + "/inside.wif");
  EXPECT_EQ(remove("link.wif").body, "REMOVED link.wif\n");
  EXPECT_EQ(remove("inside.wif").status, 200);
  EXPECT_FALSE(fs::is_symlink(folder + "/link.wif"));
  EXPECT_EQ(test_support::read_file(path("outside.wif")), "[WIF]\r\n");
  EXPECT_EQ(test_support::read_file(folder + "/kept.wif"), small_wif("0,0,0"));

  fs::create_directory(folder + "/drafts");
  Reply a_folder = remove("drafts");
  EXPECT_EQ(a_folder.status, 409);
  EXPECT_EQ(a_folder.body, "THAT NAME IS NO PLAIN FILE HERE\n");
  EXPECT_TRUE(fs::is_directory(folder + "/drafts"));
  fs::permissions(folder + "/kept.wif", fs::perms::owner_read);
  Reply read_only = remove("kept.wif");
  EXPECT_EQ(read_only.status, 409);
  EXPECT_EQ(read_only.body, "THE FILE IS READ-ONLY\n");
  EXPECT_TRUE(fs::exists(folder + "/kept.wif"));
  // Only the page's route removes: a GET of the list, or another path, never.
  EXPECT_EQ(request(http::verb::delete_, with_key("/files", s + "&name=kept.wif")).status, 404);
  EXPECT_EQ(get(with_key("/files", s)).body.find("link.wif"), std::string::npos);
}

// What the programs save into the folder counts against its limit as an
// upload does: a save that would pass it is refused in the editor's words
// and writes nothing, and once there is room the same save goes. (The
// folder given relative to where the server starts, which the programs,
// working in their own folder, must not take it from.)
TEST_F(Server, TheProgramsSavesAreHeldToTheFoldersLimit) {
  stop();
  start({"--folder", "sessions", "--folder-limit", "10KB"});
  PageSocket page;
  std::string s = "&session=" + open_page(page);
  auto file = [&](const std::string& name) { return with_key("/file", s + "&name=" + name); };
  const std::string rose = small_wif("0,0,255");
  ASSERT_EQ(request(http::verb::post, file("rose.wif"), rose).status, 201);
  // Room for 40 bytes more: less than any draft the editor writes.
  const std::string filler(10240 - rose.size() - 40, 'f');
  ASSERT_EQ(request(http::verb::post, file("filler.wif"), filler).status, 201);
  std::string folder = session_folder();

  page.screen_showing("ENTER YOUR SELECTED NUMBER");
  page.type("5");
  page.screen_showing("WIF FILE TO OPEN");
  page.type("rose.wif");
  ASSERT_NE(page.screen_showing("THREAD 1 OF 2"), "") << page.last_screen();
  page.type("s", false);
  ASSERT_NE(page.screen_showing("WIF FILE TO SAVE AS"), "") << page.last_screen();
  page.type("copy.wif");
  EXPECT_NE(page.screen_showing("CANNOT SAVE copy.wif: THE FOLDER IS FULL (10 KB)"), "")
      << page.last_screen();
  EXPECT_FALSE(fs::exists(folder + "/copy.wif"));
  EXPECT_EQ(test_support::read_file(folder + "/rose.wif"), rose);
  EXPECT_EQ(test_support::read_file(folder + "/filler.wif"), filler);
  for (const auto& e : fs::directory_iterator(folder))
    EXPECT_NE(e.path().filename().string().rfind(".volan-save", 0), 0u) << e.path();

  fs::remove(folder + "/filler.wif");
  page.type("s", false);
  ASSERT_NE(page.screen_showing("WIF FILE TO SAVE AS"), "") << page.last_screen();
  page.type("copy.wif");
  EXPECT_NE(page.screen_showing("SAVED AS copy.wif"), "") << page.last_screen();
  EXPECT_TRUE(fs::exists(folder + "/copy.wif"));
}

}  // namespace
}  // namespace volan::web_testing
