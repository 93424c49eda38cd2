#include "web/routes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <boost/beast.hpp>
#include <deque>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "console/screen/image.h"
#include "os/posix.h"
#include "web/folder.h"
#include "web/folders.h"
#include "web/http_text.h"
#include "web/names.h"
#include "web/page_socket.h"

extern const char volan_web_page_html[];
extern const char volan_web_page_js[];

namespace volan::web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Response = http::response<http::string_body>;

namespace {

// The head every answer has: its type, never kept, never sniffed.
template <class Body>
void set_head(http::response<Body>& res, const Request& req, const std::string& type) {
  res.set(http::field::server, "volan-web");
  res.set(http::field::content_type, type);
  res.set(http::field::cache_control, "no-store");
  res.set("X-Content-Type-Options", "nosniff");
  res.set("Referrer-Policy", "no-referrer");
  res.keep_alive(req.keep_alive());
}

Response reply(const Request& req, http::status status, std::string body,
               const std::string& type = "text/plain; charset=utf-8") {
  Response res{status, req.version()};
  set_head(res, req, type);
  res.body() = std::move(body);
  res.prepare_payload();
  return res;
}

// A name for the download, in ASCII and without quotes.
std::string ascii_name(const std::string& name) {
  std::string ascii;
  for (char c : name) ascii += (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') ? c : '_';
  return ascii;
}

Response reply(const Request& req, const Answer& answer) {
  return reply(req, static_cast<http::status>(answer.status), answer.text);
}

// The time a connection has for a request's head (from its first byte or
// the end of the request before), and for a body after a head with the key.
constexpr auto head_time = std::chrono::seconds(10);
constexpr auto idle_time = std::chrono::seconds(30);
constexpr auto body_time = std::chrono::seconds(60);
constexpr std::size_t longest_head = 16 * 1024;

// The pictures of drafts made lately, for the list of files, which shows
// one beside each draft: made again only once the file has changed.
class Pictures {
 public:
  static constexpr std::size_t most = 64, largest = std::size_t{1} << 20;
  // The key of a file as it was opened (its device, inode, time and size),
  // so that a name swapped for another file is never answered from here.
  static std::string key_of(const struct stat& st) {
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + "|" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + "|" +
           std::to_string(st.st_size);
  }
  const std::string* find(const std::string& key) const {
    auto it = made_.find(key);
    return key.empty() || it == made_.end() ? nullptr : &it->second;
  }
  void keep(const std::string& key, const std::string& png) {
    if (key.empty() || png.size() > largest || made_.count(key)) return;
    if (order_.size() >= most) {
      made_.erase(order_.front());
      order_.pop_front();
    }
    made_[key] = png;
    order_.push_back(key);
  }

 private:
  std::map<std::string, std::string> made_;
  std::deque<std::string> order_;
};

// The side of a draft's picture in the list, which shows it 48 pixels
// square: sharp on a screen of three device pixels a page pixel, and a
// quarter of a MB decoded where a large draft's whole picture is hundreds.
constexpr int list_picture_side = 256;

Pictures& pictures() {
  static Pictures cache;
  return cache;
}

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(Services& services, tcp::socket socket)
      : services_(services), stream_(std::move(socket)) {}
  // Waits for the next request's head; `keyed`, after a request with the key.
  void read(bool keyed = false) {
    parser_.emplace();
    // The body's length is looked at with the head (after the key).
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    parser_->header_limit(longest_head);
    place_ = services_.waiting.wait(keyed, [weak = weak_from_this()] {
      if (auto self = weak.lock()) {
        self->place_.reset();
        beast::error_code ignored;
        self->stream_.socket().close(ignored);
      }
    });
    stream_.expires_after(keyed ? idle_time : head_time);
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_head(ec); });
  }

 private:
  // Only a head with the key (and this server's name and origin) has its
  // body read: a connection without the key never costs more than its head.
  void on_head(beast::error_code ec) {
    if (place_) services_.waiting.done(*place_);
    place_.reset();
    if (ec == http::error::header_limit) {
      Request req;
      req.keep_alive(false);
      return send(reply(req, http::status::request_header_fields_too_large,
                        "THE REQUEST'S HEAD IS TOO LONG\n"));
    }
    if (ec) return;
    const Request& head = parser_->get();
    if (std::optional<Answer> refused = refusal(head)) {
      Request req = head;
      req.keep_alive(false);
      return send(reply(req, *refused));
    }
    if (parser_->content_length() && *parser_->content_length() > longest_upload) {
      Request req = head;
      req.keep_alive(false);
      // A page with the key is told why, its body passed over (not kept)
      // so that the answer is not lost in a reset connection.
      pass_over_ = true;
      return send(reply(req, http::status::payload_too_large, "FILES OF AT MOST 4 MB ARE TAKEN\n"));
    }
    if (parser_->is_done()) return on_read({});
    parser_->body_limit(longest_upload);  // a body of chunks, whose length no head says
    stream_.expires_after(body_time);
    http::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_read(ec); });
  }

  // Why a request's head is refused: two names, another name than this
  // server's (a page reached through another site's name), no key, another
  // site's page.
  std::optional<Answer> refusal(const Request& head) {
    // Two lines of either, which a proxy before the server may read
    // otherwise than the server does, leave no one name to check.
    if (head.count(http::field::host) > 1 || head.count(http::field::origin) > 1)
      return Answer{400, "THE REQUEST NAMES MORE THAN ONE HOST OR ORIGIN\n"};
    std::optional<std::string> host =
        known_host(std::string_view(head[http::field::host].data(), head[http::field::host].size()),
                   services_.hosts);
    if (!host) return Answer{421, "THIS SERVER IS NOT REACHED BY THAT NAME\n"};
    Target t = parse_target(std::string_view(head.target().data(), head.target().size()));
    if (!same_key(t.query["key"], services_.key))
      return Answer{403, "THE KEY IS MISSING OR WRONG\n"};
    auto origin = head.find(http::field::origin);
    if (origin != head.end() && !known_origin(origin->value(), *host))
      return Answer{403, "ANOTHER SITE'S PAGE IS REFUSED\n"};
    host_ = *host;
    return std::nullopt;
  }
  static bool known_origin(beast::string_view origin, const std::string& host) {
    std::string lower;
    for (char c : origin) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return lower == "http://" + host;
  }

  void on_read(beast::error_code ec) {
    if (ec == http::error::body_limit) {
      Request req = parser_->get();
      req.keep_alive(false);
      return send(reply(req, http::status::payload_too_large, "FILES OF AT MOST 4 MB ARE TAKEN\n"));
    }
    if (ec) return;
    Request req = parser_->release();
    Target t = parse_target(std::string_view(req.target().data(), req.target().size()));
    // The server's own name for itself, never the header's bytes.
    const std::string& host = host_;
    if (websocket::is_upgrade(req)) {
      if (t.path != "/session") return send(reply(req, http::status::not_found, "NOT FOUND\n"));
      std::shared_ptr<Session> s = services_.sessions.live(t.query["session"]);
      if (!s) {
        std::string error;
        bool unknown_folder = false;
        s = services_.sessions.start(t.query["folder"], error, unknown_folder);
        // Said to the page in words (a refused handshake tells a script nothing).
        if (!s)
          return refuse_page(std::move(stream_), std::move(req), error,
                             unknown_folder ? "unknown_folder" : "refused");
      }
      std::make_shared<Page>(std::move(stream_), s, services_.options.reconnect_time.count(),
                             t.query["stream"] == "deflate")
          ->run(std::move(req));
      return;
    }
    if (req.method() == http::verb::get && (t.path == "/" || t.path == "/index.html")) {
      std::string page = volan_web_page_html;
      for (std::size_t at; (at = page.find("@KEY@")) != std::string::npos;)
        page.replace(at, 5, services_.key);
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
      return send(reply(req, http::status::ok, services_.font, "application/json"));
    if (t.path == "/files" || t.path == "/file") {
      std::string path = services_.sessions.folder_of(t.query["session"]);
      if (path.empty()) return send(reply(req, http::status::not_found, "NO SUCH SESSION\n"));
      std::optional<Folder> folder = Folder::open(path);
      if (!folder) return send(reply(req, http::status::not_found, "NO SUCH SESSION\n"));
      if (t.path == "/files" && req.method() == http::verb::get) return list(req, *folder);
      std::string name = name_from_page(t.query["name"]);
      if (!is_plain_file_name(name))
        return send(reply(req, http::status::bad_request, "NOT A FILE NAME OF THIS FOLDER\n"));
      if (req.method() == http::verb::get)
        return download(req, *folder, name, t.query["as"], t.query["small"] == "yes");
      if (req.method() == http::verb::delete_ && t.path == "/file")
        return send(reply(req, folder->remove_file(name)));
      if (req.method() == http::verb::post)
        return send(reply(req, folder->save_upload(name, req.body(), t.query["replace"] == "yes",
                                                   services_.options.folder_limit)));
    }
    send(reply(req, http::status::not_found, "NOT FOUND\n"));
  }

  void list(const Request& req, const Folder& folder) {
    std::string out = "[";
    for (const FileEntry& f : folder.list()) {
      if (out.size() > 1) out += ",";
      out += "{\"name\":" + json_string(f.name) + ",\"size\":" + std::to_string(f.size) +
             ",\"as\":" + json_string(f.as) + ",\"time\":" + std::to_string(f.time) +
             ",\"cloth\":" + (f.cloth ? "true" : "false") + "}";
    }
    send(reply(req, http::status::ok, out + "]", "application/json"));
  }

  // The file as it is, or converted by a tool. Opened once: what is checked
  // is what is read, and a tool is given a copy of those bytes, never the
  // folder's name (which another process may have made a link since).
  // Neither the file nor what the tool makes of it is held whole: the copy
  // is written a part at a time and the tool's result sent from its file
  // (only a draft's picture, of at most 1 MB, is kept, for the list).
  // `small`: a draft's picture for the list, at most list_picture_side
  // pixels a side, not the whole draft.
  void download(const Request& req, const Folder& folder, const std::string& name,
                const std::string& as, bool small) {
    os::Fd fd;
    struct stat st {};
    std::string bytes;
    if (folder.open_file(name, fd, st) != 0)
      return send(reply(req, http::status::not_found, "NO SUCH FILE\n"));
    if (as.empty()) return send_file(req, std::move(fd), name, "application/octet-stream");
    if (static_cast<unsigned long long>(st.st_size) > longest_download)
      return send(
          reply(req, http::status::unprocessable_entity, "FILES OF AT MOST 64 MB ARE CONVERTED\n"));
    // Enough to tell a saved design (which is never larger) from other files.
    if (os::read_up_to(fd.get(), image_file_limit, bytes) != 0)
      return send(reply(req, http::status::not_found, "NO SUCH FILE\n"));
    std::string kind = conversion_for(name, bytes);  // of the bytes read, not the name again
    if (kind.empty() || as != kind)
      return send(reply(req, http::status::bad_request, "NOT MADE FROM THIS FILE\n"));
    small = small && as == "png" && has_draft_ending(name);
    std::string picture_key =
        as == "png" && has_draft_ending(name) ? (small ? "small|" : "") + Pictures::key_of(st) : "";
    if (const std::string* png = pictures().find(picture_key))
      return send_bytes(req, *png, name + ".png", "image/png");
    char scratch[] = "/tmp/volan-web-XXXXXX";
    if (!mkdtemp(scratch))
      return send(reply(req, http::status::internal_server_error, "NO ROOM TO CONVERT IT\n"));
    std::string dir = scratch;
    std::string in = dir + "/in" +
                     (is_printer_file(name)    ? std::string(".txt")
                      : has_draft_ending(name) ? lower_ascii(name.substr(name.size() - 4))
                                               : std::string(".scr"));
    std::string out = dir + "/out." + as;
    const std::string& tools = services_.options.tools;
    std::vector<std::string> argv;
    if (is_printer_file(name))
      argv = {tools + "/volan-print", in, "-o", out};
    else if (small)
      argv = {tools + "/volan-draft", in, "--fit", std::to_string(list_picture_side), "-o", out};
    else if (has_draft_ending(name))  // a draft too large for the usual cells at one a pixel
      argv = {tools + "/volan-draft", in, "--fit", "16384", "-o", out};
    else
      argv = {tools + "/volan-picture", in, "--scale", "2", "-o", out};
    std::string type = as == "pdf" ? "application/pdf" : "image/png";
    std::string saved = name + "." + as;
    auto finish = [self = shared_from_this(), req, dir, out, type, saved, picture_key](bool ok) {
      os::Fd result(open(out.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
      struct stat made {};
      ok = ok && result && fstat(result.get(), &made) == 0 && S_ISREG(made.st_mode);
      // The tool's folder goes now: the open file stays readable until sent.
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
      std::string picture;
      if (ok && !picture_key.empty() &&
          static_cast<std::size_t>(made.st_size) <= Pictures::largest &&
          os::read_up_to(result.get(), Pictures::largest, picture) == 0) {
        pictures().keep(picture_key, picture);
        return self->send_bytes(req, std::move(picture), saved, type);
      }
      if (ok) return self->send_file(req, std::move(result), saved, type);
      self->send(
          reply(req, http::status::unprocessable_entity, "THE FILE COULD NOT BE CONVERTED\n"));
    };
    os::Fd copy(open(in.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!copy || copy_whole(fd.get(), copy.get()) != 0 || copy.close() != 0) return finish(false);
    services_.tools.run(argv, finish);
  }

  void send_bytes(const Request& req, std::string bytes, const std::string& name,
                  const std::string& type) {
    Response res = reply(req, http::status::ok, std::move(bytes), type);
    res.set(http::field::content_disposition, "attachment; filename=\"" + ascii_name(name) + "\"");
    send(std::move(res));
  }

  // A file of the folder as it is, or a tool's result, read from its
  // descriptor as the answer is written: a page that is slow to take it
  // holds a few KB of the server's memory, not the whole file.
  void send_file(const Request& req, os::Fd fd, const std::string& name, const std::string& type) {
    beast::error_code ec;
    beast::file file;
    file.native_handle(fd.release());
    http::response<http::file_body> res{http::status::ok, req.version()};
    res.body().reset(std::move(file), ec);
    if (ec || res.body().size() > longest_download)
      return send(reply(req, http::status::not_found, "NO SUCH FILE\n"));
    set_head(res, req, type);
    res.set(http::field::content_disposition, "attachment; filename=\"" + ascii_name(name) + "\"");
    res.prepare_payload();
    send(std::move(res));
  }

  template <class Body>
  void send(http::response<Body> res) {
    auto shared = std::make_shared<http::response<Body>>(std::move(res));
    stream_.expires_after(body_time);
    http::async_write(stream_, *shared,
                      [self = shared_from_this(), shared](beast::error_code ec, std::size_t) {
                        if (ec || !shared->keep_alive()) {
                          beast::error_code ignored;
                          self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                          if (!ec && self->pass_over_) self->pass_over();
                          return;
                        }
                        self->read(true);
                      });
  }

  // Reads what the peer still sends, into nothing, until it closes or a few
  // seconds have passed.
  void pass_over() {
    stream_.expires_after(std::chrono::seconds(5));
    auto scrap = std::make_shared<std::array<char, 4096>>();
    read_into(scrap);
  }
  void read_into(const std::shared_ptr<std::array<char, 4096>>& scrap) {
    stream_.async_read_some(asio::buffer(*scrap),
                            [self = shared_from_this(), scrap](beast::error_code ec, std::size_t) {
                              if (!ec) self->read_into(scrap);
                            });
  }

  Services& services_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::optional<Waiting::Place> place_;
  bool pass_over_ = false;
  std::string host_;  // the Host of the request being answered, as the server knows it
};

}  // namespace

void serve_connection(Services& services, tcp::socket socket) {
  std::make_shared<Connection>(services, std::move(socket))->read();
}

}  // namespace volan::web
