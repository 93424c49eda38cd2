// volan-web run as the weaver runs it, talked to as a browser would: over
// HTTP and a WebSocket, with the key it prints and without it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// clang-format off
#include <utility>  // before Asio: Boost 1.74's uses std::exchange without it
// clang-format on
#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "console/front/web_protocol.h"
#include "console/testing/temp_folder.h"
#include "web/deflater.h"

namespace volan {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string bin(const std::string& name) {
  const char* dir = std::getenv("VOLAN_BIN");
  return std::string(dir ? dir : "build/bin") + "/" + name;
}

// A screen as lines of text (code page 437 below 128 as ASCII).
std::string text_of(const web::ScreenFrame& f) {
  std::string out;
  for (int r = 0; r < f.rows; ++r) {
    std::string line;
    for (int c = 0; c < f.columns; ++c) {
      unsigned char ch = static_cast<unsigned char>(f.data[f.cell_bytes() * (r * f.columns + c)]);
      line += ch >= 32 && ch < 127 ? static_cast<char>(ch) : ' ';
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

// The bells a message to the page carries ('B' and a count of four bytes),
// or -1 for a message of another kind.
int bells_in(const std::string& m) {
  if (m.size() != 5 || m[0] != 'B') return -1;
  int n = 0;
  for (int i = 1; i < 5; ++i) n = n << 8 | static_cast<unsigned char>(m[i]);
  return n;
}

// The CPU time a process has taken, user and system.
double cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(all.substr(all.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i >= 14) ticks += std::stod(field);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Reply {
  int status = 0;
  std::string body;
  std::string type;
};

// A page's WebSocket, each wait bounded.
class PageSocket {
 public:
  // Connects; false (with the HTTP status) when the server refuses.
  bool open(unsigned short port, const std::string& target, int& status,
            const std::string& origin = "", bool small_buffer = false) {
    beast::error_code ec;
    if (small_buffer) {
      // The page's own socket takes little, so that the server's writes wait.
      auto& socket = beast::get_lowest_layer(ws_).socket();
      socket.open(tcp::v4());
      socket.set_option(asio::socket_base::receive_buffer_size(4096));
    }
    beast::get_lowest_layer(ws_).expires_after(10s);
    beast::get_lowest_layer(ws_).connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port),
                                         ec);
    if (ec) return false;
    // Each key on its way at once, as a browser sends it.
    beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ec);
    ws_.set_option(websocket::stream_base::decorator([&](websocket::request_type& req) {
      if (!origin.empty()) req.set(http::field::origin, origin);
    }));
    websocket::response_type res;
    ws_.handshake(res, "127.0.0.1:" + std::to_string(port),
                  target + (plain_ ? "" : "&stream=deflate"), ec);
    status = res.result_int();
    if (ec) return false;
    beast::get_lowest_layer(ws_).expires_never();
    ws_.binary(true);
    return true;
  }
  // The next message: text (true), or a payload of the channel cut from the
  // binary messages' stream; nullopt on a close, a wait too long, or a
  // binary message that is not the stream's next part.
  std::optional<std::pair<bool, std::string>> next(std::chrono::seconds wait = 20s) {
    std::string payload;
    for (;;) {
      web::FrameReader::Result r = reader_.next(payload);
      if (r == web::FrameReader::Result::payload) {
        // Every update applies to the screen the ones before made.
        if (web::is_update(payload)) {
          if (web::apply_update(payload, screen_))
            last_screen_ = text_of(*screen_);
          else
            bad_updates_ += 1;
        }
        return std::make_pair(false, payload);
      }
      if (r == web::FrameReader::Result::bad) return std::nullopt;
      beast::flat_buffer buffer;
      bool done = false;
      beast::error_code result;
      beast::get_lowest_layer(ws_).expires_after(wait);
      ws_.async_read(buffer, [&](beast::error_code ec, std::size_t) {
        result = ec;
        done = true;
      });
      io_.restart();
      io_.run();
      if (!done || result) return std::nullopt;
      std::string message = beast::buffers_to_string(buffer.data());
      if (ws_.got_text()) return std::make_pair(true, message);
      wire_bytes_.push_back(message.size());
      std::string bytes = message;
      if (!plain_ && !inflater_.next(message, bytes)) return std::nullopt;
      reader_.feed(bytes);
    }
  }
  // Screens until one shows `text`; its text, or "" when none did in time.
  std::string screen_showing(const std::string& text, std::chrono::seconds wait = 30s) {
    auto until = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < until) {
      auto m = next(std::chrono::duration_cast<std::chrono::seconds>(
          until - std::chrono::steady_clock::now() + 1s));
      if (!m) return "";
      if (m->first) {
        last_text_ = m->second;
        continue;
      }
      if (int n = bells_in(m->second); n >= 0) {
        bells_ += n;
        bell_messages_ += 1;
        continue;
      }
      if (!web::is_update(m->second)) continue;
      if (bad_updates_ > 0) return "";
      if (last_screen_.find(text) != std::string::npos) return last_screen_;
    }
    return "";
  }
  // Text messages until one holds `part`.
  std::string text_holding(const std::string& part, std::chrono::seconds wait = 20s) {
    if (last_text_.find(part) != std::string::npos) return last_text_;
    for (;;) {
      auto m = next(wait);
      if (!m) return "";
      if (!m->first && bells_in(m->second) > 0) {
        bells_ += bells_in(m->second);
        bell_messages_ += 1;
      }
      if (m->first && m->second.find(part) != std::string::npos) return last_text_ = m->second;
    }
  }
  void key(const Key& k) {
    std::string f = web::encode_key(k);
    ws_.write(asio::buffer(f.substr(web::length_bytes)));
  }
  void type(const std::string& line, bool enter = true) {
    for (char c : line) key({Key::character, static_cast<std::uint8_t>(c)});
    if (enter) key({Key::enter});
  }
  void raw(const std::string& bytes) { ws_.write(asio::buffer(bytes)); }
  // Gone without a word, as a browser killed.
  void drop() {
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }
  const std::string& last_screen() const { return last_screen_; }
  const std::string& last_text() const { return last_text_; }
  int bells() const { return bells_; }
  int bell_messages() const { return bell_messages_; }
  int bad_updates() const { return bad_updates_; }
  // Asks for the payloads as they are, as a browser without a
  // DecompressionStream does (before open).
  void plain() { plain_ = true; }
  // The size of each binary message on the wire, in order; cleared.
  std::vector<std::size_t> take_wire_bytes() { return std::exchange(wire_bytes_, {}); }

 private:
  asio::io_context io_;
  websocket::stream<beast::tcp_stream> ws_{io_};
  std::string last_screen_, last_text_;
  int bells_ = 0;
  int bell_messages_ = 0;
  int bad_updates_ = 0;
  bool plain_ = false;
  web::FrameReader reader_;
  web::Inflater inflater_;
  std::optional<web::ScreenFrame> screen_;
  std::vector<std::size_t> wire_bytes_;
};

// A TCP connection to the server on loopback, as raw bytes; -1 when refused.
int raw_connect(unsigned short port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

// What the server sends on `fd` until it closes it, or until `wait` has
// passed with nothing more; `closed` tells which.
std::string raw_reply(int fd, std::chrono::seconds wait, bool* closed = nullptr) {
  timeval tv{static_cast<time_t>(wait.count()), 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  std::string got;
  char buf[4096];
  for (;;) {
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n > 0) {
      got.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    if (closed) *closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    return got;
  }
}

// The bytes sent, then the server's answer; "" when it gave none in time.
std::string raw_exchange(unsigned short port, const std::string& bytes,
                         std::chrono::seconds wait = 20s) {
  int fd = raw_connect(port);
  if (fd < 0) return "";
  send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  std::string got = raw_reply(fd, wait);
  close(fd);
  return got;
}

// A process's resident memory, in bytes.
std::size_t resident_bytes(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  return 0;
}

// The descriptors a process holds, by number.
std::set<int> descriptors_of(pid_t pid) {
  std::set<int> fds;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
    fds.insert(std::stoi(e.path().filename()));
  return fds;
}

// Whether a process's descriptor is closed when it starts another program.
bool close_on_exec(pid_t pid, int fd) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd));
  std::string name, value;
  while (in >> name >> value)
    if (name == "flags:") return (std::stoul(value, nullptr, 8) & O_CLOEXEC) != 0;
  return true;  // closed since it was listed
}

// A draft of two threads and two picks, its warp in the colour given as "R,G,B".
std::string small_wif(const std::string& warp) {
  return "[WIF]\r\nVersion=1.1\r\nDate=April 20, 1997\r\nDevelopers=wif@mhsoft.com\r\n"
         "Source Program=test\r\n[CONTENTS]\r\nWEAVING=yes\r\nWARP=yes\r\nWEFT=yes\r\n"
         "THREADING=yes\r\nTIEUP=yes\r\nTREADLING=yes\r\n[WEAVING]\r\nShafts=2\r\n"
         "Treadles=2\r\nRising Shed=yes\r\n[WARP]\r\nThreads=2\r\nColor=1\r\n[WEFT]\r\n"
         "Threads=2\r\nColor=2\r\n[COLOR PALETTE]\r\nEntries=2\r\nRange=0,255\r\n"
         "[COLOR TABLE]\r\n1=" +
         warp +
         "\r\n2=255,255,255\r\n[THREADING]\r\n1=1\r\n2=2\r\n[TIEUP]\r\n1=1\r\n2=2\r\n"
         "[TREADLING]\r\n1=1\r\n2=2\r\n";
}

// The session id in the server's first message.
std::string session_of(const std::string& text) {
  std::size_t at = text.find("\"session\":\"");
  if (at == std::string::npos) return "";
  at += 11;
  return text.substr(at, text.find('"', at) - at);
}

class Server : public test_support::InTempFolder {
 protected:
  void SetUp() override {
    InTempFolder::SetUp();
    start({});
  }
  // The server with more options; `open_files`, a descriptor limit of its own.
  void start(std::vector<std::string> more, rlim_t open_files = 0) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    std::vector<std::string> args = {bin("volan-web"), "--port", "0", "--sessions", "2",
                                     "--reconnect",    "2"};
    if (std::find(more.begin(), more.end(), "--folder") == more.end())
      args.insert(args.end(), {"--folder", path("sessions")});
    args.insert(args.end(), more.begin(), more.end());
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      if (open_files) {
        rlimit l{open_files, open_files};
        setrlimit(RLIMIT_NOFILE, &l);
      }
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    // http://127.0.0.1:PORT/?key=KEY
    ASSERT_EQ(line.rfind("http://127.0.0.1:", 0), 0u) << line;
    std::size_t colon = line.find(':', 5), slash = line.find('/', colon);
    port_ = static_cast<unsigned short>(std::stoi(line.substr(colon + 1, slash - colon - 1)));
    ASSERT_EQ(line.substr(slash, 6), "/?key=") << line;
    key_ = line.substr(slash + 6);
  }
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
      EXPECT_TRUE(WIFEXITED(status)) << status;
    }
    pid_ = -1;
  }
  void TearDown() override {
    stop();
    InTempFolder::TearDown();
  }

  Reply request(http::verb verb, const std::string& target, const std::string& body = "",
                const std::string& origin = "", bool upgrade = false) {
    asio::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
    http::request<http::string_body> req{verb, target, 11};
    req.set(http::field::host, "127.0.0.1:" + std::to_string(port_));
    if (!origin.empty()) req.set(http::field::origin, origin);
    if (upgrade) {
      req.set(http::field::connection, "Upgrade");
      req.set(http::field::upgrade, "websocket");
      req.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
      req.set(http::field::sec_websocket_version, "13");
    }
    req.body() = body;
    req.prepare_payload();
    beast::error_code ec;
    // A refusal may come before the whole body is sent.
    http::write(stream, req, ec);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(64 << 20);
    http::read(stream, buffer, parser, ec);
    Reply r;
    if (ec) return r;
    r.status = parser.get().result_int();
    r.body = parser.get().body();
    r.type = std::string(parser.get()[http::field::content_type]);
    return r;
  }
  Reply get(const std::string& target) { return request(http::verb::get, target); }
  std::string with_key(const std::string& path, const std::string& more = "") {
    return path + "?key=" + key_ + more;
  }
  // A page's session, its first message taken.
  std::string open_page(PageSocket& page, const std::string& session = "",
                        bool small_buffer = false) {
    int status = 0;
    EXPECT_TRUE(
        page.open(port_, with_key("/session", "&session=" + session), status, "", small_buffer))
        << status;
    return session_of(page.text_holding("\"session\""));
  }
  std::string session_folder() {
    for (const auto& e : fs::directory_iterator(path("sessions"))) return e.path().string();
    return "";
  }
  // The processes working in a folder (a session's programs).
  std::vector<pid_t> programs_in(const std::string& folder) {
    std::vector<pid_t> found;
    for (const auto& p : fs::directory_iterator("/proc")) {
      std::error_code ec;
      fs::path cwd = fs::read_symlink(p.path() / "cwd", ec);
      if (!ec && cwd == fs::path(folder)) found.push_back(std::stoi(p.path().filename()));
    }
    return found;
  }
  std::string port_text() const { return std::to_string(port_); }
  // A request's head as the bytes a client sends.
  std::string head(const std::string& line, const std::string& host,
                   const std::string& more = "") const {
    return line + " HTTP/1.1\r\n" + (host.empty() ? "" : "Host: " + host + "\r\n") + more + "\r\n";
  }

  pid_t pid_ = -1;
  unsigned short port_ = 0;
  std::string key_;
};

TEST_F(Server, EveryRequestNeedsTheKeyAndThisServersOrigin) {
  EXPECT_EQ(key_.size(), 32u);  // 128 bits in hexadecimal
  EXPECT_EQ(get("/").status, 403);
  EXPECT_EQ(get("/?key=" + std::string(32, '0')).status, 403);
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
  EXPECT_EQ(request(http::verb::get, "/session?key=wrong", "", "", true).status, 403);
  EXPECT_EQ(request(http::verb::get, with_key("/session"), "", "http://evil.example", true).status,
            403);
  // No session was started for either.
  EXPECT_FALSE(fs::exists(path("sessions")) && !fs::is_empty(path("sessions")));
}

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

// The folder id in the server's first message.
std::string folder_in(const std::string& text) {
  std::size_t at = text.find("\"folder\":\"");
  if (at == std::string::npos) return "";
  at += 10;
  return text.substr(at, text.find('"', at) - at);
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
  for (int fd : descriptors_of(pid_))
    if (fd > 2) EXPECT_TRUE(close_on_exec(pid_, fd)) << "descriptor " << fd;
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

TEST_F(Server, DownloadsAPageIsSlowToTakeCostTheServerLittleMemory) {
  PageSocket page;
  std::string s = "&session=" + open_page(page);
  // A large file the program saved (it does not pass through an upload).
  std::string big(32 << 20, 'x');
  test_support::write_file(session_folder() + "/big.txt", big);
  std::size_t before = resident_bytes(pid_);
  std::vector<int> slow;
  std::string ask =
      head("GET " + with_key("/file", s + "&name=big.txt"), "127.0.0.1:" + port_text());
  for (int i = 0; i < 8; ++i) {
    int fd = raw_connect(port_);
    ASSERT_GE(fd, 0);
    int small = 4096;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    send(fd, ask.data(), ask.size(), MSG_NOSIGNAL);
    slow.push_back(fd);
  }
  // Each has begun to be answered (its status line came), and none reads on.
  for (int fd : slow) {
    timeval tv{20, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char line[12];
    ASSERT_EQ(recv(fd, line, sizeof line, MSG_WAITALL), 12);
    EXPECT_EQ(std::string(line, 12), "HTTP/1.1 200");
  }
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
}  // namespace volan
