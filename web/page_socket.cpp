#include "web/page_socket.h"

#include "web/http_text.h"

namespace volan::web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

Page::Page(beast::tcp_stream stream, std::shared_ptr<Session> session, long reconnect_seconds,
           bool deflate)
    : ws_(std::move(stream)),
      session_(std::move(session)),
      reconnect_seconds_(reconnect_seconds),
      deflate_(deflate) {}

void Page::run(Request request) {
  beast::get_lowest_layer(ws_).expires_never();
  // A page needs only the newest screen: frames a slow page has not taken
  // wait here (where the newest replaces the others), not in the kernel.
  beast::error_code ignored;
  beast::get_lowest_layer(ws_).socket().set_option(asio::socket_base::send_buffer_size(64 * 1024),
                                                   ignored);
  // An update of a few bytes goes at once, not held for the page's
  // acknowledgement of the one before.
  beast::get_lowest_layer(ws_).socket().set_option(asio::ip::tcp::no_delay(true), ignored);
  ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  ws_.read_message_max(64);
  // No permessage-deflate: as Beast writes it, every message ends with a
  // full flush, which forgets what came before; the payloads go out through
  // the page's own deflate stream instead.
  ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
    if (ec) return;
    self->send_text("{\"session\":" + json_string(self->session_->id()) +
                    ",\"folder\":" + json_string(self->session_->folder_id()) +
                    ",\"reconnect\":" + std::to_string(self->reconnect_seconds_) + "}");
    self->session_->attach(self);
    self->read();
  });
}

void Page::show(std::string payload) {
  if (closed_ || closing_) return;
  if (is_bell(payload))
    outbox_.bell();
  else if (decode_offer(payload))
    outbox_.offer(std::move(payload));
  // Behind: the update waiting gives way to the whole screen as it is now,
  // which the updates after it go on from.
  else if (outbox_.screen_waiting())
    outbox_.screen(session_->whole_screen());
  else
    outbox_.screen(std::move(payload));
  if (!writing_) write();
}

void Page::send_text(std::string message) {
  if (closed_) return;
  if (!outbox_.text(std::move(message))) {
    // A page that has read none of its last messages is not reading at all.
    closed_ = true;
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    return;
  }
  if (!writing_) write();
}

void Page::end(const std::string& why) {
  if (closing_) return;
  send_text("{\"ended\":" + json_string(why) + "}");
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
    bool room = true;
    if (!self->ws_.got_text())
      room = self->session_->key(beast::buffers_to_string(self->buffer_.data()));
    self->buffer_.consume(self->buffer_.size());
    if (room) return self->read();
    // Held by the session until then: nothing else may be under way.
    self->session_->when_room([self] {
      if (!self->closed_) self->read();
    });
  });
}

void Page::write() {
  std::optional<Outbox::Message> m = outbox_.next();
  if (!m) return;
  writing_ = true;
  writing_message_ = std::move(*m);
  ws_.text(writing_message_.text);
  // A screen, the bells or the keys offered: the stream's next part (or
  // the payload as it is, its length in front).
  if (!writing_message_.text)
    writing_message_.bytes =
        deflate_ ? deflater_.next(framed(writing_message_.bytes)) : framed(writing_message_.bytes);
  ws_.async_write(asio::buffer(writing_message_.bytes),
                  [self = shared_from_this()](beast::error_code ec, std::size_t) {
                    self->writing_ = false;
                    if (ec) {
                      self->closed_ = true;
                      return;
                    }
                    if (!self->outbox_.empty())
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

void refuse_page(beast::tcp_stream stream, Request req, const std::string& why,
                 const std::string& what) {
  auto ws = std::make_shared<websocket::stream<beast::tcp_stream>>(std::move(stream));
  beast::get_lowest_layer(*ws).expires_after(std::chrono::seconds(10));
  auto message =
      std::make_shared<std::string>("{" + json_string(what) + ":" + json_string(why) + "}");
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
