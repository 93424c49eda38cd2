#include "web/server.h"

#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>

// clang-format off
#include <utility>  // before Asio: Boost 1.74's uses std::exchange without it
// clang-format on
#include <boost/asio.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "console/screen/cp437.h"
#include "console/screen/layout.h"
#include "tools/console_font.h"
#include "web/folder.h"
#include "web/processes.h"
#include "web/routes.h"
#include "web/session.h"
#include "web/tool_runs.h"

namespace volan::web {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

std::string default_session_folder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data == '/') return std::string(data) + "/volan/web";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/volan/web";
}

std::string random_key() {
  unsigned char bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return "";
    got += static_cast<std::size_t>(n);
  }
  static const char digits[] = "0123456789abcdef";
  std::string key;
  for (unsigned char b : bytes) key += {digits[b >> 4], digits[b & 15]};
  return key;
}

namespace {

// The glyphs of the 256 characters, the Unicode character of each (for the
// keys typed) and the palette, as the page draws with them.
std::string font_json(const tools::ConsoleFont& font) {
  std::string out = "{\"height\":" + std::to_string(font.height) + ",\"glyphs\":[";
  for (int c = 0; c < 256; ++c) {
    const std::uint8_t* rows = font.glyph(cp437_to_unicode[c]);
    out += c ? ",[" : "[";
    for (int r = 0; r < font.height; ++r) out += (r ? "," : "") + std::to_string(rows[r]);
    out += "]";
  }
  out += "],\"unicode\":[";
  for (int c = 0; c < 256; ++c)
    out += (c ? "," : "") + std::to_string(static_cast<std::uint32_t>(cp437_to_unicode[c]));
  out += "],\"palette\":[";
  for (int i = 0; i < 16; ++i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s\"#%06x\"", i ? "," : "", palette[i] & 0xFFFFFF);
    out += buf;
  }
  return out + "]}";
}

// The listener and what it serves, on one Asio thread.
class Server {
 public:
  Server(const ServerOptions& options, std::string key, std::string font)
      : options_(options),
        children_(io_),
        sessions_(io_, options_, children_),
        tools_(io_, children_, options_.memory_bytes, longest_download),
        services_{options_, std::move(key), std::move(font), sessions_, tools_} {}
  int run(const std::function<void(const std::string&)>& ready, std::string& error);

 private:
  void accept();

  ServerOptions options_;
  asio::io_context io_;
  Children children_;
  Sessions sessions_;
  ToolRuns tools_;
  Services services_;
  std::optional<tcp::acceptor> acceptor_;
  std::optional<asio::signal_set> stop_signal_;
};

void Server::accept() {
  acceptor_->async_accept([this](error_code ec, tcp::socket socket) {
    if (!ec) serve_connection(services_, std::move(socket));
    if (acceptor_->is_open()) accept();
  });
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
  accept();
  unsigned short port = acceptor_->local_endpoint().port();
  std::string host = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
  if (address.is_unspecified()) host = "127.0.0.1";
  ready("http://" + host + ":" + std::to_string(port) + "/?key=" + services_.key);
  io_.run();
  return 0;
}

}  // namespace

int serve(const ServerOptions& options, const std::function<void(const std::string&)>& ready,
          std::string& error) {
  signal(SIGPIPE, SIG_IGN);
  tools::ConsoleFont font;
  if (!tools::load_console_font(options.font_file, font, error)) {
    error = options.font_file + ": " + error;
    return 1;
  }
  std::error_code fs_error;
  std::filesystem::create_directories(options.folder, fs_error);
  struct stat st {};
  if (stat(options.folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = options.folder + ": " + (fs_error ? fs_error.message() : "not a folder");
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
