/*
 * Runs console programs for web browsers: a session is a child process whose screens and bells
 * come in over a socket pair and go out on a WebSocket, while keys travel the other way. serve()
 * checks the font, folder and program and draws a key, then Server::run() listens and turns the
 * event loop. A Connection reads one HTTP request at a time, checks the key, and either answers it
 * or gives its socket to a Page tied to a Session. All handlers run on the one thread inside
 * io.run(), so the maps and queues need no locks, and a handler that blocks holds up every
 * session. A session closes once, in finish(), whether its channel closed, its program sent a bad
 * frame or a timer ran out.
 */
#include "web/server.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// clang-format off
#include <utility>  // before Asio: Boost 1.74's uses std::exchange without it
// clang-format on
#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "console/front/web_protocol.h"
#include "console/screen/cp437.h"
#include "console/screen/image.h"
#include "console/screen/layout.h"
#include "os/posix.h"
#include "tools/console_font.h"
#include "web/names.h"

// Both texts are read as C strings, so they must end in a zero byte.
extern const char volan_web_page_html[];
extern const char volan_web_page_js[];

namespace volan::web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

extern "C" char** environ;

// A relative XDG_DATA_HOME counts as unset. With /data there the result is /data/volan/web;
// otherwise it is built under HOME, or under the current folder when HOME is unset or empty.
std::string default_session_folder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data == '/') return std::string(data) + "/volan/web";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/volan/web";
}

// Gives 16 random bytes as 32 hex digits, used for the server's key and for session ids. An empty
// string means the system gave no random bytes, so callers must test for it before using the
// result.
std::string random_key() {
  unsigned char bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    // A signal may interrupt the call and a call may deliver fewer bytes than asked, so the loop
    // goes on from `got` until the array is full.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return "";
    got += static_cast<std::size_t>(n);
  }
  static const char digits[] = "0123456789abcdef";
  std::string key;
  // The high half of a byte comes first: 0xA7 becomes "a7".
  for (unsigned char b : bytes) key += {digits[b >> 4], digits[b & 15]};
  return key;
}

namespace {

constexpr auto tool_time = std::chrono::seconds(30);
// 64 << 20 is 67,108,864 bytes. It bounds both the file a tool may write and the file send_file()
// reads into memory, so a converted file is held to the same size as a plain download.
constexpr std::size_t longest_download = std::size_t{64} << 20;
// Frames waiting for a slow page: past this, the screens not yet sent are
// dropped for the newest (a page needs only the last screen).
constexpr std::size_t page_queue = 16;
// Keys waiting for a program that does not read them: past this, the page is
// sending faster than any weaver types, and further keys are dropped.
constexpr std::size_t key_queue_bytes = 256 * 1024;
constexpr const char* printer_file = "printer.txt";

bool same_key(std::string_view a, std::string_view b) {
  // Compared in time that does not depend on where they differ.
  unsigned diff = a.size() ^ b.size();
  // The loop runs over the whole of `a` with `b` padded by zeros. A difference in length has
  // already set bits in `diff`: "ab" against "abc" starts at 2 ^ 3 = 1 and can't come back to 0.
  for (std::size_t i = 0; i < a.size(); ++i) diff |= a[i] ^ (i < b.size() ? b[i] : 0);
  // Without the second test two empty strings would match, and a request with no key compares as
  // an empty one.
  return diff == 0 && !a.empty();
}

// Returns -1 for a character that is no hex digit, which percent_decoded() relies on to leave a
// malformed escape as it stands.
int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decoded(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // An escape needs two hex digits after the sign: "%41" gives 4 * 16 + 1 = 65, an "A". A
    // cut-off "%4" or a bad "%zz" is copied through unchanged.
    if (s[i] == '%' && i + 2 < s.size() + 0 && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i] == '+' ? ' ' : s[i]);
    }
  }
  return out;
}

struct Target {
  std::string path;
  std::map<std::string, std::string> query;
};

// Splits "/file?name=a%20b&as" into the path "/file" and the pairs name = "a b" and as = "". The
// path is not decoded, so routes are matched against it exactly as sent.
Target parse_target(std::string_view target) {
  Target t;
  std::size_t q = target.find('?');
  t.path = std::string(target.substr(0, q));
  if (q == std::string_view::npos) return t;
  std::string_view rest = target.substr(q + 1);
  while (!rest.empty()) {
    std::size_t amp = rest.find('&');
    std::string_view part = rest.substr(0, amp);
    std::size_t eq = part.find('=');
    std::string name = percent_decoded(part.substr(0, eq));
    std::string value = eq == std::string_view::npos ? "" : percent_decoded(part.substr(eq + 1));
    // emplace() keeps the entry already there, so the first of two parameters with the same name
    // wins.
    t.query.emplace(std::move(name), std::move(value));
    if (amp == std::string_view::npos) break;
    rest = rest.substr(amp + 1);
  }
  return t;
}

std::string json_string(std::string_view s) {
  std::string out = "\"";
  // The characters are taken as unsigned so that UTF-8 bytes of 0x80 and up do not look smaller
  // than 0x20 where char is signed; they pass through as they are.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// The glyphs of the 256 characters, the Unicode character of each (for the
// keys typed) and the palette, as the page draws with them.
std::string font_json(const tools::ConsoleFont& font) {
  std::string out = "{\"height\":" + std::to_string(font.height) + ",\"glyphs\":[";
  for (int c = 0; c < 256; ++c) {
    const std::uint8_t* rows = font.glyph(cp437_to_unicode[c]);
    out += c ? ",[" : "[";
    // A row of a glyph goes out as one number holding its bits, and the page gets `height` of them
    // for each character.
    for (int r = 0; r < font.height; ++r) out += (r ? "," : "") + std::to_string(rows[r]);
    out += "]";
  }
  out += "],\"unicode\":[";
  for (int c = 0; c < 256; ++c)
    out += (c ? "," : "") + std::to_string(static_cast<std::uint32_t>(cp437_to_unicode[c]));
  out += "],\"palette\":[";
  for (int i = 0; i < 16; ++i) {
    char buf[16];
    // The mask keeps the low 24 bits so that %06x can't print more than six digits. The longest
    // result, with its comma, takes 11 of the 16 bytes.
    std::snprintf(buf, sizeof buf, "%s\"#%06x\"", i ? "," : "", palette[i] & 0xFFFFFF);
    out += buf;
  }
  return out + "]}";
}

// Sets the soft and the hard limit alike, so a program without privileges can't raise its own
// limit again. It is called in the child between fork and exec; in the parent it would bind the
// server itself.
void set_limit(int resource, rlim_t value) {
  rlimit l{value, value};
  setrlimit(resource, &l);
}

class Server;
class Page;

// One weaver's programs: VOLAN and whatever it switches to, one process
// group in a folder of its own, and the page that shows it (if any).
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(Server& server, std::string id, std::string folder);
  bool start(std::string& error);
  void attach(const std::shared_ptr<Page>& page);
  void detach(const Page* page);
  void key(std::string_view payload);
  void stop();
  const std::string& id() const { return id_; }
  const std::string& folder() const { return folder_; }
  bool ended() const { return ended_; }
  // The program's exit does not close the session at once: others in its group may still hold the
  // channel, and output may still wait in it. Normally the end of the channel leads to finish()
  // first; the two seconds are for a channel that stays open.
  void exited() {
    exited_ = true;
    schedule_end(std::chrono::seconds(2));
  }
  pid_t pid() const { return pid_; }

 private:
  void read_channel();
  void write_channel();
  void finish();
  void schedule_end(std::chrono::seconds after);
  void idle();

  Server& server_;
  std::string id_, folder_;
  pid_t pid_ = -1;
  asio::local::stream_protocol::socket channel_;
  // The read in progress writes here, and its handler holds the session, so the array outlives the
  // read.
  std::array<char, 16384> buffer_{};
  FrameReader reader_;
  std::string screen_;  // the last screen's payload
  // Weak, because the Page holds its Session with a shared_ptr; two strong links would keep both
  // alive for good.
  std::weak_ptr<Page> page_;
  // Three countdowns: away_ runs while no page is attached, idle_ runs since the last valid key,
  // and end_ forces finish() after a stop or an exit. Setting a new time cancels the old wait,
  // whose handler then gets an error and does nothing.
  asio::steady_timer away_, idle_, end_;
  // Encoded frames for the program. The front one is the buffer of the write in progress; a deque
  // leaves it in place when more are pushed at the back.
  std::deque<std::string> out_;
  // The sum of the sizes in out_, including the frame being written; key() compares it with
  // key_queue_bytes.
  std::size_t out_bytes_ = 0;
  bool writing_ = false;
  bool ended_ = false;
  bool exited_ = false;
  bool stopping_ = false;
};

class Server {
 public:
  Server(const ServerOptions& options, std::string key, std::string font)
      : options_(options), key_(std::move(key)), font_(std::move(font)) {}
  int run(const std::function<void(const std::string&)>& ready, std::string& error);

  // Declared before the acceptor, the signal sets and the sessions, so it is built before them and
  // destroyed after them, as their sockets and timers belong to it.
  asio::io_context io;
  const ServerOptions& options() const { return options_; }
  const std::string& key() const { return key_; }
  const std::string& font() const { return font_; }

  std::shared_ptr<Session> live(const std::string& id) {
    auto it = sessions_.find(id);
    return it == sessions_.end() ? nullptr : it->second;
  }
  // A session's folder, while it runs and after it has ended.
  std::string folder_of(const std::string& id) {
    auto it = folders_.find(id);
    return it == folders_.end() ? "" : it->second;
  }
  // A new session, or null with the reason (too many, cannot start).
  std::shared_ptr<Session> new_session(std::string& error);
  // Called at the end of Session::finish(). The erase may drop the map's owner of `s`, so the
  // caller must hold a reference of its own. While the server is stopping, the last session to go
  // also ends the event loop.
  void ended(const Session& s) {
    sessions_.erase(s.id());
    if (stopping_ && sessions_.empty()) io.stop();
  }
  // Runs a tool; `done` gets whether it exited with status 0, or false when
  // it took too long (then it is killed).
  void run_tool(const std::vector<std::string>& argv, std::function<void(bool)> done);
  // Must be called in the same handler as the fork. reap() runs on the same loop, so a child that
  // exits at once can't be collected before its callback is in the map.
  void watch(pid_t pid, std::function<void(int)> on_exit) { children_[pid] = std::move(on_exit); }

 private:
  void accept();
  void reap();

  ServerOptions options_;
  std::string key_, font_;
  // Holds the running sessions only; finish() takes a session out through ended().
  std::map<std::string, std::shared_ptr<Session>> sessions_;
  // Outlives the entry in sessions_, so files can still be listed and fetched after a session has
  // ended.
  std::map<std::string, std::string> folders_;
  std::deque<std::string> folder_order_;
  std::map<pid_t, std::function<void(int)>> children_;
  std::optional<tcp::acceptor> acceptor_;
  std::optional<asio::signal_set> child_signal_, stop_signal_;
  bool stopping_ = false;
};

// A page's WebSocket: screens out (binary, the channel's payloads), keys
// in (binary, key payloads), and a text message first (the session's id)
// and last (the session ended).
class Page : public std::enable_shared_from_this<Page> {
 public:
  Page(beast::tcp_stream stream, std::shared_ptr<Session> session, long reconnect_seconds)
      : ws_(std::move(stream)),
        session_(std::move(session)),
        reconnect_seconds_(reconnect_seconds) {}
  void run(Request request) {
    // The connection set a 60-second deadline on this stream for its HTTP request. Left in place
    // it would cut the page off, so the WebSocket's own timeouts take over.
    beast::get_lowest_layer(ws_).expires_never();
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    // Key payloads are short. A longer message fails the read, which ends the page's reading and
    // detaches it from the session.
    ws_.read_message_max(64);
    // A screen is 4 KB, of which a key changes a few cells: compressed,
    // a frame is a small part of that on the wire.
    websocket::permessage_deflate deflate;
    deflate.server_enable = true;
    ws_.set_option(deflate);
    ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return;
      // Sent before attach(), which may queue the last screen at once, so that the id is the first
      // message the page gets.
      self->send(true, "{\"session\":" + json_string(self->session_->id()) +
                           ",\"reconnect\":" + std::to_string(self->reconnect_seconds_) + "}");
      self->session_->attach(self);
      self->read();
    });
  }
  void send(bool text, std::string message) {
    if (closed_) return;
    // With 16 messages waiting, the unsent screens go and the new message is added behind what is
    // left. Texts and bells stay, since a later screen would not stand in for them.
    if (queue_.size() >= page_queue) {
      // Only the newest screen matters to a page that is behind.
      for (auto it = queue_.begin() + (writing_ ? 1 : 0); it != queue_.end();)
        it = it->first || is_bell(it->second) ? it + 1 : queue_.erase(it);
    }
    queue_.emplace_back(text, std::move(message));
    if (!writing_) write();
  }
  // The session has ended (or another page took it over): a last word, then closed.
  void end(const std::string& why) {
    send(true, "{\"ended\":" + json_string(why) + "}");
    // Set after send() has queued the last word. If a write is running, its handler closes the
    // socket once the queue is empty; closing here would lose the message.
    closing_ = true;
    if (!writing_) close();
  }

 private:
  void read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) {
        self->closed_ = true;
        // The session is told which page left, so that a page already replaced by another does not
        // start the reconnect countdown.
        self->session_->detach(self.get());
        return;
      }
      // Only binary messages are keys; a text message from the page is read and ignored.
      if (!self->ws_.got_text()) {
        std::string data = beast::buffers_to_string(self->buffer_.data());
        self->session_->key(data);
      }
      // async_read adds to the buffer, so without this the next key would arrive glued to this
      // one.
      self->buffer_.consume(self->buffer_.size());
      self->read();
    });
  }
  // A WebSocket stream takes one write at a time. writing_ guards that: send() starts a write only
  // when none is running, and the handler starts the next one. The front message stays queued
  // until its write is done.
  void write() {
    writing_ = true;
    ws_.text(queue_.front().first);
    ws_.async_write(asio::buffer(queue_.front().second),
                    [self = shared_from_this()](beast::error_code ec, std::size_t) {
                      self->writing_ = false;
                      if (ec) {
                        self->closed_ = true;
                        return;
                      }
                      self->queue_.pop_front();
                      if (!self->queue_.empty())
                        self->write();
                      else if (self->closing_)
                        self->close();
                    });
  }
  void close() {
    if (closed_) return;
    closed_ = true;
    ws_.async_close(websocket::close_code::normal,
                    [self = shared_from_this()](beast::error_code) {});
  }

  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer buffer_;
  std::shared_ptr<Session> session_;
  long reconnect_seconds_;  // told to the page, which may hand its session to the next one
  std::deque<std::pair<bool, std::string>> queue_;
  bool writing_ = false, closing_ = false, closed_ = false;
};

Session::Session(Server& server, std::string id, std::string folder)
    : server_(server),
      id_(std::move(id)),
      folder_(std::move(folder)),
      channel_(server.io),
      away_(server.io),
      idle_(server.io),
      end_(server.io) {}

// Makes the socket pair, forks the program into its own process group and begins reading. The
// session must already be owned by a shared_ptr, as the handlers set up here call
// shared_from_this() and weak_from_this(). On false nothing is running and `error` says why.
bool Session::start(std::string& error) {
  const ServerOptions& o = server_.options();
  std::string program = o.programs + "/VOLAN";
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
    error = std::strerror(errno);
    return false;
  }
  // Everything the child needs is made before the fork.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view v(*e);
    // The server's own settings under these names are left out so that they can't reach the
    // program beside the ones added below.
    if (v.starts_with("VOLAN_") || v.starts_with("TERM=") || v.starts_with("COLORTERM=")) continue;
    env.emplace_back(v);
  }
  constexpr int child_channel = 3;
  env.push_back(std::string(channel_variable) + "=" + std::to_string(child_channel));
  env.push_back("VOLAN_PRINTER=" + folder_ + "/" + printer_file);
  env.push_back("VOLAN_DRAFTS=" + folder_);
  // These pointers lead into the strings of `env`, which must not change from here until the exec.
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char name[] = "VOLAN";
  char* argv[] = {name, nullptr};
  pid_t pid = fork();
  if (pid < 0) {
    error = std::strerror(errno);
    close(sv[0]);
    close(sv[1]);
    return false;
  }
  if (pid == 0) {
    // Both the child and the parent set the group, since either may run first after the fork.
    // stop() and finish() signal the whole group through -pid_, which must exist by then.
    setpgid(0, 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // The server ignores SIGPIPE, and an ignored signal stays ignored across an exec, so the
    // program would inherit that without this reset.
    for (int sig : {SIGINT, SIGTERM, SIGCHLD, SIGPIPE, SIGHUP}) signal(sig, SIG_DFL);
    if (chdir(folder_.c_str()) != 0) _exit(127);
    int null = open("/dev/null", O_RDWR);
    if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0) _exit(127);
    if (dup2(sv[1], child_channel) < 0) _exit(127);  // dup2 clears close-on-exec
    for (int fd = child_channel + 1; fd < 1024; ++fd) close(fd);
#if !defined(__SANITIZE_ADDRESS__)
    // (A sanitizer's shadow memory is address space far beyond any limit.)
    set_limit(RLIMIT_AS, o.memory_bytes);
#endif
    set_limit(RLIMIT_CPU, o.cpu_seconds);
    set_limit(RLIMIT_NOFILE, o.open_files);
    set_limit(RLIMIT_FSIZE, o.file_bytes);
    set_limit(RLIMIT_CORE, 0);
    execve(program.c_str(), argv, envp.data());
    // Reached only when the exec failed. _exit() leaves without running the exit handlers and
    // destructors copied from the server.
    _exit(127);
  }
  setpgid(pid, pid);
  // The parent must drop its copy of the child's end; while it stayed open, the channel would
  // never report its end when the programs are gone.
  close(sv[1]);
  pid_ = pid;
  channel_.assign(asio::local::stream_protocol(), sv[0]);
  std::weak_ptr<Session> weak = weak_from_this();
  // A weak pointer, so that the entry waiting for the child's exit does not keep an ended session
  // alive.
  server_.watch(pid, [weak](int) {
    if (auto s = weak.lock()) s->exited();
  });
  read_channel();
  idle();
  return true;
}

// Starts the idle countdown afresh. start() calls it once and key() for each valid key, so screens
// sent by a busy program do not keep a session going.
void Session::idle() {
  idle_.expires_after(server_.options().idle_time);
  idle_.async_wait([weak = weak_from_this()](beast::error_code ec) {
    if (auto s = weak.lock(); s && !ec) s->stop();
  });
}

// Reads whatever has come, takes all complete frames from it and reads again. One read may hold
// several frames or part of one; reader_ keeps the rest between calls. The handler holds the
// session, so it lives at least as long as a read is pending.
void Session::read_channel() {
  channel_.async_read_some(
      asio::buffer(buffer_), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
        // An error here is usually the end of the stream, once no process holds the other end. It
        // also comes when finish() closes the channel, and the second finish() then returns at
        // once.
        if (ec) {
          self->finish();
          return;
        }
        self->reader_.feed(std::string_view(self->buffer_.data(), n));
        std::string payload;
        FrameReader::Result r;
        while ((r = self->reader_.next(payload)) == FrameReader::Result::payload) {
          // A bell is passed on but not stored in screen_, so a page that connects later does not
          // hear old ones. With no page attached it is lost.
          if (is_bell(payload)) {
            if (auto page = self->page_.lock()) page->send(false, payload);
            continue;
          }
          // A screen is checked before it is stored or sent, so the pages only get payloads that
          // decode.
          if (!decode_screen(payload)) {
            r = FrameReader::Result::bad;
            break;
          }
          if (payload == self->screen_) continue;
          self->screen_ = payload;
          if (auto page = self->page_.lock()) page->send(false, payload);
        }
        // A program that breaks the protocol is not to be trusted further.
        if (r == FrameReader::Result::bad) {
          self->stop();
          self->finish();
          return;
        }
        self->read_channel();
      });
}

void Session::attach(const std::shared_ptr<Page>& page) {
  if (auto old = page_.lock(); old && old != page)
    old->end("THE SESSION WAS OPENED IN ANOTHER PAGE");
  // From here the old page no longer matches page_, and its later detach() changes nothing.
  page_ = page;
  away_.cancel();
  // The session may have ended while the page's handshake was still going on.
  if (ended_) {
    page->end("THE SESSION HAS ENDED");
    return;
  }
  // Unchanged screens are not passed on by read_channel(), so without this a page that comes back
  // would stay blank until the program drew something new.
  if (!screen_.empty()) page->send(false, screen_);
}

void Session::detach(const Page* page) {
  if (page_.lock().get() != page) return;
  page_.reset();
  if (ended_) return;
  // Until this runs out, a page that gives the session's id finds it again through Server::live();
  // after that the programs are stopped.
  away_.expires_after(server_.options().reconnect_time);
  away_.async_wait([weak = weak_from_this()](beast::error_code ec) {
    if (auto s = weak.lock(); s && !ec) s->stop();
  });
}

void Session::key(std::string_view payload) {
  if (ended_) return;
  // The payload is decoded and encoded anew rather than passed along, so the program gets only
  // well-formed keys. One that does not decode is dropped and does not count as activity.
  std::optional<Key> k = decode_key(payload);
  if (!k) return;
  idle();
  std::string frame = encode_key(*k);
  if (out_bytes_ + frame.size() > key_queue_bytes) return;
  out_bytes_ += frame.size();
  out_.push_back(std::move(frame));
  if (!writing_) write_channel();
}

void Session::write_channel() {
  writing_ = true;
  asio::async_write(channel_, asio::buffer(out_.front()),
                    [self = shared_from_this()](beast::error_code ec, std::size_t) {
                      self->writing_ = false;
                      if (ec) return;  // the program is gone; the read side ends the session
                      self->out_bytes_ -= self->out_.front().size();
                      self->out_.pop_front();
                      if (!self->out_.empty()) self->write_channel();
                    });
}

// Asks the programs to end (as a terminal's hang-up would), then makes sure.
void Session::stop() {
  // A second call must not push the deadline back, for example when the idle time runs out while
  // the session is already stopping.
  if (ended_ || stopping_) return;
  stopping_ = true;
  if (pid_ > 0) kill(-pid_, SIGTERM);
  schedule_end(std::chrono::seconds(3));
}

void Session::schedule_end(std::chrono::seconds after) {
  end_.expires_after(after);
  end_.async_wait([weak = weak_from_this()](beast::error_code ec) {
    if (auto s = weak.lock(); s && !ec) s->finish();
  });
}

void Session::finish() {
  if (ended_) return;
  // Set before anything else, because the steps below make pending handlers run and page->end()
  // leads to detach(), all of which look at ended_.
  ended_ = true;
  // Whatever of the group is left (a printer command) goes with it.
  if (pid_ > 0) kill(-pid_, SIGKILL);
  beast::error_code ignored;
  channel_.close(ignored);
  away_.cancel();
  idle_.cancel();
  end_.cancel();
  if (auto page = page_.lock()) page->end("THE SESSION HAS ENDED");
  // Must stay last: the server may give up its reference here and stop the loop. The handler that
  // called finish() still holds the session until it returns.
  server_.ended(*this);
}

std::shared_ptr<Session> Server::new_session(std::string& error) {
  // Only running sessions count, including those whose page is away and may still come back.
  if (static_cast<int>(sessions_.size()) >= options_.max_sessions) {
    error =
        "ALL " + std::to_string(options_.max_sessions) + " SESSIONS THIS SERVER TAKES ARE IN USE";
    return nullptr;
  }
  std::string id = random_key();
  if (id.empty()) {
    error = "NO RANDOM NUMBERS";
    return nullptr;
  }
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string folder;
  // mkdir() both tests and takes the name. A second session within the same second finds the
  // folder there and gets the same stamp with "-2". Any error other than an existing name gives up
  // at once.
  for (int n = 1;; ++n) {
    folder = options_.folder + "/" + stamp + (n > 1 ? "-" + std::to_string(n) : "");
    if (mkdir(folder.c_str(), 0700) == 0) break;
    if (errno != EEXIST || n > 1000) {
      error = "CANNOT MAKE " + folder + ": " + std::strerror(errno);
      return nullptr;
    }
  }
  auto s = std::make_shared<Session>(*this, id, folder);
  // The session is entered in the maps only after a successful start, so a failed one can't be
  // found by its id.
  if (!s->start(error)) return nullptr;
  sessions_[id] = s;
  folders_[id] = folder;
  folder_order_.push_back(id);
  // The folders of long-ended sessions are forgotten (not removed).
  while (folder_order_.size() > 1000) {
    // A running session keeps its folder entry even when its id leaves the queue, so its files can
    // still be reached.
    if (!sessions_.count(folder_order_.front())) folders_.erase(folder_order_.front());
    folder_order_.pop_front();
  }
  return s;
}

// Returns at once; `done` comes later from reap(), except when the fork fails, where it is called
// before this returns. The arguments are copied because execv() takes pointers to writable
// characters.
void Server::run_tool(const std::vector<std::string>& args, std::function<void(bool)> done) {
  std::vector<std::string> a = args;
  std::vector<char*> argv;
  for (std::string& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    done(false);
    return;
  }
  if (pid == 0) {
    setpgid(0, 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int null = open("/dev/null", O_RDWR);
    if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0) _exit(127);
    // Standard error stays open, so a tool's messages go where the server's own do. Closing the
    // rest keeps the listening socket and other sessions' channels out of the tool.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
#if !defined(__SANITIZE_ADDRESS__)
    set_limit(RLIMIT_AS, options_.memory_bytes);
#endif
    set_limit(RLIMIT_CPU, 60);
    set_limit(RLIMIT_FSIZE, longest_download);
    execv(argv[0], argv.data());
    _exit(127);
  }
  setpgid(pid, pid);
  auto timer = std::make_shared<asio::steady_timer>(io, tool_time);
  auto finished = std::make_shared<bool>(false);
  timer->async_wait([pid, finished](beast::error_code ec) {
    // The timer's handler may already be queued when the child is reaped, and cancel() can't take
    // it back. The flag then prevents a signal to a process number that may belong to something
    // else by now.
    if (!ec && !*finished) kill(-pid, SIGKILL);
  });
  watch(pid, [timer, finished, done = std::move(done)](int status) {
    *finished = true;
    timer->cancel();
    // A tool killed by the timer did not exit by itself, so WIFEXITED is false and `done` gets
    // false.
    done(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  });
}

void Server::reap() {
  child_signal_->async_wait([this](beast::error_code ec, int) {
    if (ec) return;
    int status = 0;
    pid_t pid;
    // Several children that end close together may raise SIGCHLD only once, so all that are ready
    // are collected for each signal.
    while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
      auto it = children_.find(pid);
      if (it == children_.end()) continue;
      // The callback is moved out and its entry erased first, so it may call watch() without
      // disturbing an entry in use.
      auto on_exit = std::move(it->second);
      children_.erase(it);
      on_exit(status);
    }
    // A wait covers one signal, so it has to be set up again.
    reap();
  });
}

// ---- HTTP ----

Response reply(const Request& req, http::status status, std::string body,
               const std::string& type = "text/plain; charset=utf-8") {
  Response res{status, req.version()};
  res.set(http::field::server, "volan-web");
  res.set(http::field::content_type, type);
  res.set(http::field::cache_control, "no-store");
  res.set("X-Content-Type-Options", "nosniff");
  res.set("Referrer-Policy", "no-referrer");
  res.keep_alive(req.keep_alive());
  // The body goes in before prepare_payload(), which works out the length header from it.
  res.body() = std::move(body);
  res.prepare_payload();
  return res;
}

// What a file in a session folder can also be downloaded as.
std::string conversion_of(const std::string& folder, const std::string& name) {
  if (name == printer_file) return "pdf";
  if (has_draft_ending(name)) return "png";
  std::string bytes;
  os::Fd fd;
  if (os::open_regular_file(folder + "/" + name, fd) != 0) return "";
  if (os::read_up_to(fd.get(), image_file_limit, bytes) != 0) return "";
  return parse_screen_image(bytes).fault == ImageFault::none ? "png" : "";
}

// A page for which no session can start: the WebSocket taken, why said in
// one text message ({"refused": ...}), then closed.
void refuse_page(beast::tcp_stream stream, Request req, const std::string& why) {
  // The stream and the message are shared with the handlers, since this function returns before
  // the handshake is done.
  auto ws = std::make_shared<websocket::stream<beast::tcp_stream>>(std::move(stream));
  beast::get_lowest_layer(*ws).expires_after(std::chrono::seconds(10));
  auto message = std::make_shared<std::string>("{\"refused\":" + json_string(why) + "}");
  ws->async_accept(req, [ws, message](beast::error_code ec) {
    if (ec) return;
    ws->text(true);
    ws->async_write(asio::buffer(*message), [ws, message](beast::error_code ec, std::size_t) {
      if (ec) return;
      ws->async_close(websocket::close_code::try_again_later, [ws](beast::error_code) {});
    });
  });
}

// One HTTP connection, kept alive only by the handler waiting on it: when a handler returns
// without starting another operation, the object and its socket go. Requests are taken in turn,
// the next being read after the answer has been written.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(Server& server, tcp::socket socket) : server_(server), stream_(std::move(socket)) {}
  void read() {
    // A parser serves one message, so each request gets a new one. buffer_ stays, as it may
    // already hold the start of the next request.
    parser_.emplace();
    parser_->body_limit(longest_upload);
    parser_->header_limit(16 * 1024);
    // Set anew for each request, so a kept-alive connection on which nothing comes is dropped
    // after a minute too.
    stream_.expires_after(std::chrono::seconds(60));
    http::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_read(ec); });
  }

 private:
  void on_read(beast::error_code ec) {
    if (ec == http::error::body_limit) {
      Request req = parser_->get();
      // The rest of the body is still unread in the connection and would be taken for the next
      // request, so the connection closes after the answer.
      req.keep_alive(false);
      return send(reply(req, http::status::payload_too_large, "FILES OF AT MOST 4 MB ARE TAKEN\n"));
    }
    if (ec) return;
    Request req = parser_->release();
    Target t = parse_target(std::string_view(req.target().data(), req.target().size()));
    // The key, and no other site's page: the Origin a browser sends must be this server.
    auto origin = req.find(http::field::origin);
    std::string host(req[http::field::host]);
    // Comes before all the routes, so the script, the font and the file requests must carry the
    // key as well as the page itself.
    if (!same_key(t.query["key"], server_.key()))
      return send(reply(req, http::status::forbidden, "THE KEY IS MISSING OR WRONG\n"));
    // A request without an Origin header passes this test, and the key alone decides.
    if (origin != req.end() && std::string(origin->value()) != "http://" + host)
      return send(reply(req, http::status::forbidden, "ANOTHER SITE'S PAGE IS REFUSED\n"));
    if (websocket::is_upgrade(req)) {
      if (t.path != "/session") return send(reply(req, http::status::not_found, "NOT FOUND\n"));
      // An id that is still running is joined again; a missing, unknown or ended one leads to a
      // new session.
      std::shared_ptr<Session> s = server_.live(t.query["session"]);
      if (!s) {
        std::string error;
        s = server_.new_session(error);
        // Said to the page in words (a refused handshake tells a script nothing).
        if (!s) return refuse_page(std::move(stream_), std::move(req), error);
      }
      // The socket now belongs to the Page, so this connection must neither answer nor read again.
      std::make_shared<Page>(std::move(stream_), s, server_.options().reconnect_time.count())
          ->run(std::move(req));
      return;
    }
    if (req.method() == http::verb::get && (t.path == "/" || t.path == "/index.html")) {
      std::string page = volan_web_page_html;
      // Replaces all the marks. The key is made of hex digits, so it can't bring in a new mark and
      // the loop ends.
      for (std::size_t at; (at = page.find("@KEY@")) != std::string::npos;)
        page.replace(at, 5, server_.key());
      Response res = reply(req, http::status::ok, page, "text/html; charset=utf-8");
      res.set("Content-Security-Policy",
              "default-src 'none'; script-src 'self'; connect-src 'self' ws://" + host +
                  "; style-src 'self' 'unsafe-inline'; img-src 'self' blob:; frame-ancestors "
                  "'none'; base-uri 'none'; form-action 'none'");
      res.set("X-Frame-Options", "DENY");
      return send(std::move(res));
    }
    if (req.method() == http::verb::get && t.path == "/page.js")
      return send(
          reply(req, http::status::ok, volan_web_page_js, "text/javascript; charset=utf-8"));
    if (req.method() == http::verb::get && t.path == "/font.json")
      return send(reply(req, http::status::ok, server_.font(), "application/json"));
    if (t.path == "/files" || t.path == "/file") {
      std::string folder = server_.folder_of(t.query["session"]);
      if (folder.empty()) return send(reply(req, http::status::not_found, "NO SUCH SESSION\n"));
      if (t.path == "/files" && req.method() == http::verb::get) return list(req, folder);
      std::string name = t.query["name"];
      // The name is tested before it is joined to the folder's path in download() or upload().
      if (!is_plain_file_name(name))
        return send(reply(req, http::status::bad_request, "NOT A FILE NAME OF THIS FOLDER\n"));
      if (req.method() == http::verb::get) return download(req, folder, name, t.query["as"]);
      if (req.method() == http::verb::post)
        return upload(req, folder, name, t.query["replace"] == "yes");
    }
    send(reply(req, http::status::not_found, "NOT FOUND\n"));
  }

  void list(const Request& req, const std::string& folder) {
    std::vector<std::pair<std::string, long long>> files;
    if (DIR* d = opendir(folder.c_str())) {
      while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        struct stat st {};
        // lstat() looks at a link itself, so links are left out along with folders and other
        // special files. A file that vanishes after readdir() is skipped as well.
        if (!is_plain_file_name(name) || lstat((folder + "/" + name).c_str(), &st) != 0 ||
            !S_ISREG(st.st_mode))
          continue;
        files.emplace_back(name, static_cast<long long>(st.st_size));
      }
      closedir(d);
    }
    std::sort(files.begin(), files.end());
    std::string out = "[";
    for (const auto& [name, size] : files) {
      // The text is longer than the opening bracket only after the first entry. A folder that
      // can't be opened or holds no files gives "[]".
      if (out.size() > 1) out += ",";
      out += "{\"name\":" + json_string(name) + ",\"size\":" + std::to_string(size) +
             ",\"as\":" + json_string(conversion_of(folder, name)) + "}";
    }
    send(reply(req, http::status::ok, out + "]", "application/json"));
  }

  void download(const Request& req, const std::string& folder, const std::string& name,
                const std::string& as) {
    std::string path = folder + "/" + name;
    // Only the folder's own regular files: a link is not followed.
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      return send(reply(req, http::status::not_found, "NO SUCH FILE\n"));
    if (as.empty()) return send_file(req, path, name, "application/octet-stream");
    std::string kind = conversion_of(folder, name);
    // `as` becomes part of the output path below, and this lets only "pdf" or "png" get that far.
    if (kind.empty() || as != kind)
      return send(reply(req, http::status::bad_request, "NOT MADE FROM THIS FILE\n"));
    // The output is made outside the session's folder, so a half-written file does not show up in
    // its list.
    char scratch[] = "/tmp/volan-web-XXXXXX";
    if (!mkdtemp(scratch)) return send(reply(req, http::status::internal_server_error, "\n"));
    std::string dir = scratch;
    std::string out = dir + "/out." + as;
    const std::string& tools = server_.options().tools;
    std::vector<std::string> argv;
    if (name == printer_file)
      argv = {tools + "/volan-print", path, "-o", out};
    else if (has_draft_ending(name))
      argv = {tools + "/volan-draft", path, "-o", out};
    else
      argv = {tools + "/volan-picture", path, "--scale", "2", "-o", out};
    std::string type = as == "pdf" ? "application/pdf" : "image/png";
    // printer.txt asked for as pdf is saved as printer.txt.pdf.
    std::string saved = name + "." + as;
    server_.run_tool(argv, [self = shared_from_this(), req, dir, out, type, saved](bool ok) {
      if (ok)
        self->send_file(req, out, saved, type);
      else
        self->send(
            reply(req, http::status::unprocessable_entity, "THE FILE COULD NOT BE CONVERTED\n"));
      // The folder can go at once, as send_file() has read the whole file into the response before
      // it returns.
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    });
  }

  void send_file(const Request& req, const std::string& path, const std::string& name,
                 const std::string& type) {
    // The session's program can change its folder after the lstat() in download(), so the checks
    // are made again on the opened file. O_NOFOLLOW makes the open fail on a link, and O_NONBLOCK
    // keeps it from waiting on a FIFO.
    os::Fd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    std::string bytes;
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        os::read_up_to(fd.get(), longest_download, bytes) != 0)
      return send(reply(req, http::status::not_found, "NO SUCH FILE\n"));
    Response res = reply(req, http::status::ok, std::move(bytes), type);
    std::string ascii;
    // The name stands between quotes in a header, so quotes, backslashes, control characters and
    // bytes beyond ASCII become underscores. A letter of two bytes in UTF-8 gives two of them.
    for (char c : name) ascii += (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') ? c : '_';
    res.set(http::field::content_disposition, "attachment; filename=\"" + ascii + "\"");
    send(std::move(res));
  }

  // A file of that name is replaced only when asked, and only a regular
  // file of the folder's own: never through a link, never a folder or a FIFO.
  void upload(const Request& req, const std::string& folder, const std::string& name,
              bool replace) {
    if (name == printer_file)
      return send(reply(req, http::status::conflict, "THAT IS THE PRINTER'S FILE\n"));
    // A draft is accepted by its name alone; anything else must parse as a saved design.
    if (!has_draft_ending(name) && parse_screen_image(req.body()).fault != ImageFault::none)
      return send(reply(req, http::status::unsupported_media_type,
                        "ONLY DRAFTS (.WIF, .DTX, .WPO) AND SAVED DESIGNS ARE TAKEN\n"));
    std::string path = folder + "/" + name;
    struct stat st {};
    bool there = lstat(path.c_str(), &st) == 0;
    if (replace && there && !S_ISREG(st.st_mode))
      return send(reply(req, http::status::conflict, "THAT NAME IS NO PLAIN FILE HERE\n"));
    // Replacing is asked for only when a file was seen there. One that turns up after the lstat()
    // meets the refusing mode.
    int error = os::save_file(path, req.body(),
                              replace && there ? os::Existing::replace : os::Existing::refuse);
    if (error == EEXIST)
      return send(reply(req, http::status::conflict, "A FILE OF THAT NAME IS THERE\n"));
    if (error != 0)
      return send(reply(req, http::status::internal_server_error,
                        std::string("CANNOT SAVE: ") + std::strerror(error) + "\n"));
    send(reply(req, http::status::created, "SAVED\n"));
  }

  void send(Response res) {
    // The response must last until the write is done, so the handler shares it.
    auto shared = std::make_shared<Response>(std::move(res));
    http::async_write(stream_, *shared,
                      [self = shared_from_this(), shared](beast::error_code ec, std::size_t) {
                        if (ec || !shared->keep_alive()) {
                          beast::error_code ignored;
                          self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                          return;
                        }
                        self->read();
                      });
  }

  Server& server_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
};

// Takes one connection and then waits for the next. A failed accept is passed over; once the stop
// handler has closed the acceptor, the chain ends.
void Server::accept() {
  acceptor_->async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (!ec) std::make_shared<Connection>(*this, std::move(socket))->read();
    if (acceptor_->is_open()) accept();
  });
}

// Returns 2 for a text that is no address, 1 when listening fails, and 0 after an orderly stop.
// `ready` gets the page's address, key included, once the port is open; connections made before
// io.run() wait in the listen queue.
int Server::run(const std::function<void(const std::string&)>& ready, std::string& error) {
  beast::error_code ec;
  asio::ip::address address = asio::ip::make_address(options_.address, ec);
  if (ec) {
    error = options_.address + ": not an address";
    return 2;
  }
  acceptor_.emplace(io);
  tcp::endpoint endpoint(address, options_.port);
  acceptor_->open(endpoint.protocol(), ec);
  // Lets the server take its port again soon after a restart, while old connections still linger.
  // Each step runs only if the one before it worked, so `ec` keeps the first failure.
  if (!ec) acceptor_->set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor_->bind(endpoint, ec);
  if (!ec) acceptor_->listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    error = "cannot listen on " + options_.address + " port " + std::to_string(options_.port) +
            ": " + ec.message();
    return 1;
  }
  // Set up before the loop runs, so SIGCHLD is already handled when the first child is forked.
  child_signal_.emplace(io, SIGCHLD);
  stop_signal_.emplace(io, SIGINT, SIGTERM, SIGHUP);
  reap();
  stop_signal_->async_wait([this](beast::error_code, int) {
    beast::error_code ignored;
    acceptor_->close(ignored);
    stopping_ = true;
    if (sessions_.empty()) io.stop();
    // Walks over a copy, so a session leaving sessions_ could not upset the loop.
    for (auto& [id, s] : std::map(sessions_)) s->stop();
    // Sessions end within their three seconds; then the server does.
    auto t = std::make_shared<asio::steady_timer>(io, std::chrono::seconds(4));
    t->async_wait([this, t](beast::error_code) { io.stop(); });
  });
  accept();
  // Asks the socket rather than the options, since port 0 lets the system choose one.
  unsigned short port = acceptor_->local_endpoint().port();
  std::string host = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
  // The address that means all interfaces is not one to open in a browser, so the loopback address
  // is shown in its place.
  if (address.is_unspecified()) host = "127.0.0.1";
  ready("http://" + host + ":" + std::to_string(port) + "/?key=" + key_);
  io.run();
  return 0;
}

}  // namespace

int serve(const ServerOptions& options, const std::function<void(const std::string&)>& ready,
          std::string& error) {
  // Writing to a peer that has gone then fails with an error the handlers see, instead of ending
  // the whole server.
  signal(SIGPIPE, SIG_IGN);
  tools::ConsoleFont font;
  if (!tools::load_console_font(options.font_file, font, error)) {
    error = options.font_file + ": " + error;
    return 1;
  }
  std::error_code fs_error;
  std::filesystem::create_directories(options.folder, fs_error);
  struct stat st {};
  // stat() decides, not the result of creating the folder; fs_error only supplies the wording when
  // there is one.
  if (stat(options.folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = options.folder + ": " + (fs_error ? fs_error.message() : "not a folder");
    return 1;
  }
  struct stat prog {};
  // Found out here, a wrong program folder stops the server at its start instead of failing each
  // session in turn.
  if (stat((options.programs + "/VOLAN").c_str(), &prog) != 0) {
    error = options.programs + "/VOLAN: " + std::strerror(errno);
    return 1;
  }
  // Drawn anew for each run, so a page address from an earlier run no longer works.
  std::string key = random_key();
  if (key.empty()) {
    error = "no random numbers for the key";
    return 1;
  }
  Server server(options, key, font_json(font));
  return server.run(ready, error);
}

}  // namespace volan::web
