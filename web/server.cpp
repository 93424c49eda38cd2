#include "web/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// clang-format off
#include <utility>  // before Asio: Boost 1.74's uses std::exchange without it
// clang-format on
#include <algorithm>
#include <boost/asio.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "console/screen/cp437.h"
#include "console/screen/layout.h"
#include "tools/console_font.h"
#include "web/folder.h"
#include "web/http_text.h"
#include "web/processes.h"
#include "web/routes.h"
#include "web/session.h"
#include "web/tool_runs.h"
#include "web/waiting.h"

namespace volan::web {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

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

// Connections waiting for a head at most: half the descriptors the server
// may open, less what its sessions and tools need, within bounds.
std::size_t most_waiting() {
  rlimit l{};
  rlim_t open = getrlimit(RLIMIT_NOFILE, &l) == 0 ? l.rlim_cur : 1024;
  if (open == RLIM_INFINITY || open > 4096) open = 4096;
  return open > 96 ? std::min<std::size_t>((open - 64) / 2, 512) : 16;
}

// The addresses of this machine's interfaces (IPv4, and IPv6 with `v6`).
std::vector<std::string> interface_addresses(bool v6) {
  std::vector<std::string> found;
  ifaddrs* all = nullptr;
  if (getifaddrs(&all) != 0) return found;
  for (ifaddrs* i = all; i; i = i->ifa_next) {
    if (!i->ifa_addr) continue;
    char text[INET6_ADDRSTRLEN] = {};
    int family = i->ifa_addr->sa_family;
    if (family == AF_INET)
      inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
    else if (family == AF_INET6 && v6)
      inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(i->ifa_addr)->sin6_addr, text,
                sizeof text);
    std::string a = text;
    // (A link-local IPv6 address needs its zone, which no Host carries.)
    if (!a.empty() && a.rfind("fe80:", 0) != 0) found.push_back(a);
  }
  freeifaddrs(all);
  return found;
}

// The listener and what it serves, on one Asio thread.
class Server {
 public:
  Server(const ServerOptions& options, std::string key, std::string font)
      : options_(options),
        children_(io_),
        sessions_(io_, options_, children_),
        tools_(io_, children_, options_.memory_bytes, longest_download),
        waiting_(most_waiting()),
        services_{options_, std::move(key), std::move(font), {}, waiting_, sessions_, tools_},
        pause_(io_) {}
  int run(const std::function<void(const std::string&)>& ready, std::string& error);

 private:
  void accept();
  void take_connections();

  ServerOptions options_;
  asio::io_context io_;
  Children children_;
  Sessions sessions_;
  ToolRuns tools_;
  Waiting waiting_;
  Services services_;
  std::optional<tcp::acceptor> acceptor_;
  tcp protocol_ = tcp::v4();
  asio::steady_timer pause_;  // before accepting again, when no descriptor is left
  std::optional<asio::signal_set> stop_signal_;
};

void Server::accept() {
  acceptor_->async_wait(tcp::acceptor::wait_read, [this](error_code ec) {
    if (!ec && acceptor_->is_open()) take_connections();
  });
}

// The connections waiting, each accepted close-on-exec, until none is left
// or no descriptor is: then the oldest waiting is let go and the server
// pauses before it accepts again (the listener would wake it at once).
void Server::take_connections() {
  for (int taken = 0; taken < 64; ++taken) {
    int fd = accept4(acceptor_->native_handle(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        waiting_.let_oldest_go();
        pause_.expires_after(std::chrono::milliseconds(100));
        pause_.async_wait([this](error_code ec) {
          if (!ec && acceptor_->is_open()) accept();
        });
        return;
      }
      break;  // none waiting (EAGAIN), or a connection gone wrong before it was taken
    }
    error_code ec;
    tcp::socket socket(io_);
    socket.assign(protocol_, fd, ec);
    if (ec) {
      close(fd);
      continue;
    }
    serve_connection(services_, std::move(socket));
  }
  accept();
}

int Server::run(const std::function<void(const std::string&)>& ready, std::string& error) {
  error_code ec;
  asio::ip::address address = asio::ip::make_address(options_.address, ec);
  if (ec) {
    error = options_.address + ": not an address";
    return 2;
  }
  acceptor_.emplace(io_);
  tcp::endpoint endpoint(address, options_.port);
  acceptor_->open(endpoint.protocol(), ec);
  if (!ec) acceptor_->set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor_->bind(endpoint, ec);
  if (!ec) acceptor_->listen(asio::socket_base::max_listen_connections, ec);
  if (!ec) acceptor_->native_non_blocking(true, ec);
  if (!ec && fcntl(acceptor_->native_handle(), F_SETFD, FD_CLOEXEC) != 0)
    ec = error_code(errno, boost::system::system_category());
  if (ec) {
    error = "cannot listen on " + options_.address + " port " + std::to_string(options_.port) +
            ": " + ec.message();
    return 1;
  }
  stop_signal_.emplace(io_, SIGINT, SIGTERM, SIGHUP);
  stop_signal_->async_wait([this](error_code, int) {
    error_code ignored;
    acceptor_->close(ignored);
    sessions_.stop_all([this] { io_.stop(); });
    // Sessions end within their three seconds; then the server does.
    auto t = std::make_shared<asio::steady_timer>(io_, std::chrono::seconds(4));
    t->async_wait([this, t](error_code) { io_.stop(); });
  });
  protocol_ = endpoint.protocol();
  accept();
  unsigned short port = acceptor_->local_endpoint().port();
  std::vector<std::string> names = options_.host_names;
  if (address.is_unspecified()) {
    // Listening on every address: each of this machine's is a name of it.
    for (const std::string& a : interface_addresses(address.is_v6()))
      names.push_back(a.find(':') != std::string::npos ? "[" + a + "]" : a);
  }
  services_.hosts = host_names(address.to_string(), port, names);
  std::string host = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
  if (address.is_unspecified()) host = "127.0.0.1";
  ready("http://" + host + ":" + std::to_string(port) + "/?key=" + services_.key);
  io_.run();
  return 0;
}

}  // namespace

namespace {

// Descriptors the server was started with (beyond the standard three) are
// the starter's, not to be passed on to any program the server starts.
void keep_inherited_descriptors_to_self() {
  std::vector<int> fds;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    int fd = std::atoi(e.path().filename().c_str());
    if (fd > 2) fds.push_back(fd);
  }
  for (int fd : fds) {
    int flags = fcntl(fd, F_GETFD);
    if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
}

// The folder and those above it that are missing, each made for the server's
// user alone (the weavers' files are no one else's): 0, or the errno of the
// step that failed (ENOTDIR for a name that is no folder).
int make_private_folders(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  std::size_t slash = path.find_last_of('/', path.find_last_not_of('/'));
  if (slash != std::string::npos && slash > 0)
    if (int failed = make_private_folders(path.substr(0, slash)); failed != 0) return failed;
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  return 0;
}

}  // namespace

int serve(const ServerOptions& options, const std::function<void(const std::string&)>& ready,
          std::string& error) {
  signal(SIGPIPE, SIG_IGN);
  keep_inherited_descriptors_to_self();
  tools::ConsoleFont font;
  if (!tools::load_console_font(options.font_file, font, error)) {
    error = options.font_file + ": " + error;
    return 1;
  }
  if (int failed = make_private_folders(options.folder); failed != 0) {
    error = options.folder + ": " + std::strerror(failed);
    return 1;
  }
  struct stat prog {};
  if (stat((options.programs + "/VOLAN").c_str(), &prog) != 0) {
    error = options.programs + "/VOLAN: " + std::strerror(errno);
    return 1;
  }
  std::string key = random_key();
  if (key.empty()) {
    error = "no random numbers for the key";
    return 1;
  }
  Server server(options, key, font_json(font));
  return server.run(ready, error);
}

}  // namespace volan::web
