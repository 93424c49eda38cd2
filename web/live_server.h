// volan-web started as the weaver starts it and talked to as a browser would,
// over HTTP and a WebSocket, with the key it prints and without it: the
// server run for each test (`Server`), a page's WebSocket, raw connections,
// and what a test reads of a process in /proc. The server's tests by concern
// include it: server_test.cpp (the listener), server_sessions_test.cpp and
// server_files_test.cpp.
#pragma once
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

namespace volan::web_testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

inline std::string bin(const std::string& name) {
  const char* dir = std::getenv("VOLAN_BIN");
  return std::string(dir ? dir : "build/bin") + "/" + name;
}

// A screen as lines of text (code page 437 below 128 as ASCII).
inline std::string text_of(const web::ScreenFrame& f) {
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
inline int bells_in(const std::string& m) {
  if (m.size() != 5 || m[0] != 'B') return -1;
  int n = 0;
  for (int i = 1; i < 5; ++i) n = n << 8 | static_cast<unsigned char>(m[i]);
  return n;
}

// The CPU time a process has taken, user and system.
inline double cpu_seconds(pid_t pid) {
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
inline int raw_connect(unsigned short port) {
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
inline std::string raw_reply(int fd, std::chrono::seconds wait, bool* closed = nullptr) {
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
inline std::string raw_exchange(unsigned short port, const std::string& bytes,
                                std::chrono::seconds wait = 20s) {
  int fd = raw_connect(port);
  if (fd < 0) return "";
  send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  std::string got = raw_reply(fd, wait);
  close(fd);
  return got;
}

// A process's resident memory, in bytes.
inline std::size_t resident_bytes(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  return 0;
}

// The descriptors a process holds, by number.
inline std::set<int> descriptors_of(pid_t pid) {
  std::set<int> fds;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
    fds.insert(std::stoi(e.path().filename()));
  return fds;
}

// Whether a process's descriptor is closed when it starts another program.
inline bool close_on_exec(pid_t pid, int fd) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd));
  std::string name, value;
  while (in >> name >> value)
    if (name == "flags:") return (std::stoul(value, nullptr, 8) & O_CLOEXEC) != 0;
  return true;  // closed since it was listed
}

// A draft of two threads and two picks, its warp in the colour given as "R,G,B".
inline std::string small_wif(const std::string& warp) {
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
inline std::string session_of(const std::string& text) {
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
      if (!log_file_.empty()) {
        int log = open(log_file_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (log >= 0) dup2(log, 2);
      }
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
  std::string log_file_;  // where the server started next writes its log ("": the test's)
};

// The folder id in the server's first message.
inline std::string folder_in(const std::string& text) {
  std::size_t at = text.find("\"folder\":\"");
  if (at == std::string::npos) return "";
  at += 10;
  return text.substr(at, text.find('"', at) - at);
}

}  // namespace volan::web_testing
