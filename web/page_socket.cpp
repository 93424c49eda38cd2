#include "web/page_socket.h"

#include "web/http_text.h"

namespace volan::web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

namespace {

// Frames waiting for a slow page: past this, the screens not yet sent are
// dropped for the newest (a page needs only the last screen).
constexpr std::size_t page_queue = 16;

}  // namespace

Page::Page(beast::tcp_stream stream, std::shared_ptr<Session> session, long reconnect_seconds)
    : ws_(std::move(stream)), session_(std::move(session)), reconnect_seconds_(reconnect_seconds) {}

void Page::run(Request request) {
  beast::get_lowest_layer(ws_).expires_never();
  ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  ws_.read_message_max(64);
  // A screen is 4 KB, of which a key changes a few cells: compressed,
  // a frame is a small part of that on the wire.
  websocket::permessage_deflate deflate;
  deflate.server_enable = true;
  ws_.set_option(deflate);
  ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
    if (ec) return;
    self->send(true, "{\"session\":" + json_string(self->session_->id()) +
                         ",\"reconnect\":" + std::to_string(self->reconnect_seconds_) + "}");
    self->session_->attach(self);
    self->read();
  });
}

void Page::send(bool text, std::string message) {
  if (closed_) return;
  if (queue_.size() >= page_queue) {
    // Only the newest screen matters to a page that is behind.
    for (auto it = queue_.begin() + (writing_ ? 1 : 0); it != queue_.end();)
      it = it->first || is_bell(it->second) ? it + 1 : queue_.erase(it);
  }
  queue_.emplace_back(text, std::move(message));
  if (!writing_) write();
}

void Page::end(const std::string& why) {
  send(true, "{\"ended\":" + json_string(why) + "}");
  closing_ = true;
  if (!writing_) close();
}

void Page::read() {
  ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec) {
      self->closed_ = true;
      self->session_->detach(self.get());
      return;
    }
    if (!self->ws_.got_text()) {
      std::string data = beast::buffers_to_string(self->buffer_.data());
      self->session_->key(data);
    }
    self->buffer_.consume(self->buffer_.size());
    self->read();
  });
}

void Page::write() {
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

void Page::close() {
  if (closed_) return;
  closed_ = true;
  ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {});
}

void refuse_page(beast::tcp_stream stream, Request req, const std::string& why) {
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

}  // namespace volan::web
