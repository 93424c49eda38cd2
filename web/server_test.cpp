// volan-web's listener as a browser and a hostile client meet it: the key,
// the Host and the Origin looked at on a request's head, connections and
// descriptors within bounds, and nothing of the server's reaching the
// sessions' programs.
#include <gtest/gtest.h>

#include "web/live_server.h"

namespace volan::web_testing {
namespace {

TEST_F(Server, EveryRequestNeedsTheKeyAndThisServersOrigin) {
  EXPECT_EQ(key_.size(), 32u);  // 128 bits in hexadecimal
  EXPECT_EQ(get("/").status, 403);
  EXPECT_EQ(get("/?key=" + std::string(32, '0')).status, 403);
  // 31 of the 32 digits, all right: a matching beginning must not be enough.
  EXPECT_EQ(get("/font.json?key=" + key_.substr(0, 31)).status, 403);
  EXPECT_EQ(request(http::verb::get, with_key("/"), "", "http://evil.example").status, 403);
  Reply page = get(with_key("/"));
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("id=\"screen-text\""), std::string::npos);
  EXPECT_NE(page.body.find("page.js?key=" + key_), std::string::npos);
  EXPECT_EQ(get(with_key("/page.js")).status, 200);
  Reply font = get(with_key("/font.json"));
  EXPECT_EQ(font.status, 200);
  // Code page 437's full block (219) in the font, and the palette's bright yellow.
  EXPECT_NE(font.body.find("[255,255,255,255,255,255,255,255,255,255,255,255,255,255,255,255]"),
            std::string::npos);
  EXPECT_NE(font.body.find("\"#ffff55\""), std::string::npos);

  int status = 0;
  PageSocket refused, other_site;
  EXPECT_FALSE(refused.open(port_, "/session?key=wrong", status));
  EXPECT_FALSE(other_site.open(port_, with_key("/session"), status, "http://evil.example"));
  // open() returns false for any failure, so the same two refusals are asked for again as plain
  // requests to pin the status to 403.
  EXPECT_EQ(request(http::verb::get, "/session?key=wrong", "", "", true).status, 403);
  EXPECT_EQ(request(http::verb::get, with_key("/session"), "", "http://evil.example", true).status,
            403);
  // No session was started for either.
  EXPECT_FALSE(fs::exists(path("sessions")) && !fs::is_empty(path("sessions")));
}

TEST_F(Server, TheNameKeyAndOriginAreLookedAtOnTheHeadBeforeAnyBody) {
  std::string host = "127.0.0.1:" + port_text();
  std::string upload = "POST /file?session=none&name=a.wif";
  std::string keyed = "POST " + with_key("/file", "&session=none&name=a.wif");
  struct Case {
    std::string request;
    const char* answer;
  } cases[] = {
      {head(upload, host, "Content-Length: 4000000\r\n"), "HTTP/1.1 403 Forbidden\r\n"},
      {head(keyed, host, "Content-Length: 4000000\r\nOrigin: http://evil.example\r\n"),
       "HTTP/1.1 403 Forbidden\r\n"},
      {head(keyed, "evil.example:" + port_text(), "Content-Length: 4000000\r\n"),
       "HTTP/1.1 421 Misdirected Request\r\n"},
      {head(keyed, host, "Content-Length: 4194305\r\n"), "HTTP/1.1 413 Payload Too Large\r\n"},
  };
  // No body follows: the answer comes all the same, at once.
  for (const Case& c : cases) {
    std::string reply = raw_exchange(port_, c.request);
    EXPECT_EQ(reply.substr(0, std::string(c.answer).size()), c.answer) << c.request;
  }
  EXPECT_NE(raw_exchange(port_, cases[0].request).find("THE KEY IS MISSING OR WRONG"),
            std::string::npos);
  EXPECT_NE(raw_exchange(port_, cases[2].request).find("THIS SERVER IS NOT REACHED BY THAT NAME"),
            std::string::npos);
  // A head far too long is refused, not kept.
  std::string endless = head("GET " + with_key("/font.json"), host,
                             "X-Filler: " + std::string(64 * 1024, 'a') + "\r\n");
  EXPECT_EQ(raw_exchange(port_, endless).substr(0, 12), "HTTP/1.1 431");
}

TEST_F(Server, SlowBodiesWithoutTheKeyCostTheServerNoMemory) {
  // A head that never ends is cut off.
  int slow = raw_connect(port_);
  ASSERT_GE(slow, 0);
  std::string part = "GET " + with_key("/font.json") + " HTTP/1.1\r\nHost: 127.0.0.1";
  send(slow, part.data(), part.size(), MSG_NOSIGNAL);

  std::size_t before = resident_bytes(pid_);
  std::vector<int> bodies;
  std::string request = head("POST /file?session=none&name=a.wif", "127.0.0.1:" + port_text(),
                             "Content-Length: 4000000\r\n");
  const std::string chunk(64 * 1024, 'x');
  for (int i = 0; i < 100; ++i) {
    int fd = raw_connect(port_);
    ASSERT_GE(fd, 0);
    fcntl(fd, F_SETFL, O_NONBLOCK);
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    bodies.push_back(fd);
  }
  // A megabyte of body each, as fast as the server takes it.
  for (int round = 0; round < 16; ++round)
    for (int fd : bodies) send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
  std::this_thread::sleep_for(1s);  // for what the server may still read
  std::size_t after = resident_bytes(pid_);
  EXPECT_LT(after, before + (32u << 20)) << before << " bytes before, " << after << " after";
  std::cout << "resident before " << before / 1024 << " KB, under 100 slow bodies " << after / 1024
            << " KB\n";
  for (int fd : bodies) close(fd);

  bool closed = false;
  raw_reply(slow, 40s, &closed);
  EXPECT_TRUE(closed) << "an unfinished head was kept open";
  close(slow);
  // And the server answers.
  EXPECT_EQ(get(with_key("/font.json")).status, 200);
}

TEST_F(Server, IdleConnectionsAtTheDescriptorLimitNeitherSpinNorKeepAPageOut) {
  stop();
  start({}, 256);
  std::vector<int> idle;
  for (int i = 0; i < 300; ++i) {
    int fd = raw_connect(port_);
    ASSERT_GE(fd, 0) << i;
    idle.push_back(fd);
  }
  // The server has taken them (or let them go) and waits.
  std::this_thread::sleep_for(1s);
  double cpu = cpu_seconds(pid_);
  std::this_thread::sleep_for(3s);
  double used = cpu_seconds(pid_) - cpu;
  EXPECT_LT(used, 1.5) << "the server spun for " << used << " s of 3";
  std::cout << "server CPU under 300 idle connections: " << used << " s in 3 s\n";
  // A page with the key is answered, and gets its session.
  EXPECT_EQ(get(with_key("/font.json")).status, 200);
  PageSocket page;
  EXPECT_NE(open_page(page), "");
  EXPECT_NE(page.screen_showing("WEAVING MENU"), "");
  // The oldest connections, which never showed the key, were let go.
  bool closed = false;
  raw_reply(idle.front(), 5s, &closed);
  EXPECT_TRUE(closed);
  for (int fd : idle) close(fd);
}

TEST_F(Server, NoDescriptorOfTheServersReachesTheSessionsPrograms) {
  std::vector<int> idle;
  for (int i = 0; i < 20; ++i) idle.push_back(raw_connect(port_));
  EXPECT_EQ(get(with_key("/font.json")).status, 200);
  PageSocket page;
  open_page(page);
  page.screen_showing("ENTER YOUR SELECTED NUMBER");
  std::vector<pid_t> programs = programs_in(session_folder());
  ASSERT_EQ(programs.size(), 1u);
  // Standard input and output, the server's standard error, the channel.
  EXPECT_EQ(descriptors_of(programs[0]), (std::set<int>{0, 1, 2, 3}));
  // Every descriptor the server holds is its own alone.
  for (int fd : descriptors_of(pid_)) {
    if (fd > 2) {
      EXPECT_TRUE(close_on_exec(pid_, fd)) << "descriptor " << fd;
    }
  }
  for (int fd : idle) close(fd);
}

TEST_F(Server, OnlyTheNamesTheServerWasStartedForAreAnswered) {
  stop();
  start({"--host", "weaving.example"});
  std::string p = port_text();
  struct Case {
    std::string host;
    int status;
  } cases[] = {
      {"127.0.0.1:" + p, 200},
      {"localhost:" + p, 200},
      {"LocalHost:" + p, 200},
      {"[::1]:" + p, 200},
      {"weaving.example:" + p, 200},
      {"evil.example:" + p, 421},
      {"127.0.0.1", 421},
      {"", 421},
      {"127.0.0.1:" + std::to_string(port_ + 1), 421},
      {"127.0.0.1:" + p + "; script-src *", 421},
  };
  for (const Case& c : cases) {
    std::string reply =
        raw_exchange(port_, head("GET " + with_key("/"), c.host, "Connection: close\r\n"));
    EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 " + std::to_string(c.status)) << c.host;
  }
  // A second Host (or Origin) line, which a proxy before the server may
  // read otherwise than the server, is refused whichever comes first.
  for (const std::string& more :
       {"Host: evil.example:" + p + "\r\n", "Host: 127.0.0.1:" + p + "\r\n",
        "Origin: http://127.0.0.1:" + p + "\r\nOrigin: http://evil.example\r\n"}) {
    std::string reply = raw_exchange(
        port_, head("GET " + with_key("/"), "127.0.0.1:" + p, more + "Connection: close\r\n"));
    EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 400") << more;
    EXPECT_NE(reply.find("THE REQUEST NAMES MORE THAN ONE HOST OR ORIGIN"), std::string::npos)
        << reply;
  }
  // The page's policy names the server as the server knows itself.
  std::string page =
      raw_exchange(port_, head("GET " + with_key("/"), "LOCALHOST:" + p, "Connection: close\r\n"));
  EXPECT_NE(page.find("connect-src 'self' ws://localhost:" + p + ";"), std::string::npos) << page;
  // A page of the server's own, by another of its names.
  std::string origin = head("GET " + with_key("/font.json"), "weaving.example:" + p,
                            "Origin: http://weaving.example:" + p + "\r\nConnection: close\r\n");
  EXPECT_EQ(raw_exchange(port_, origin).substr(0, 12), "HTTP/1.1 200");
  std::string crossed = head("GET " + with_key("/font.json"), "weaving.example:" + p,
                             "Origin: http://127.0.0.1:" + p + "\r\nConnection: close\r\n");
  EXPECT_EQ(raw_exchange(port_, crossed).substr(0, 12), "HTTP/1.1 403");
}

TEST(ServerStart, ANameThatIsNoHostNameIsRefused) {
  std::string command = bin("volan-web") + " --port 0 --folder /nonexistent/x --host 'a;b' 2>&1";
  FILE* out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  char buf[256] = {};
  std::string said;
  while (fgets(buf, sizeof buf, out)) said += buf;
  int status = pclose(out);
  EXPECT_EQ(WEXITSTATUS(status), 2) << said;
  EXPECT_NE(said.find("not a host name: a;b"), std::string::npos) << said;
}

}  // namespace
}  // namespace volan::web_testing
