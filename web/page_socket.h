// A page's WebSocket: the channel's payloads out (screen updates, the
// bells, the keys offered) as one deflate stream over the connection, each
// binary message the next part of it; keys and the window's size in
// (binary, each message a payload); and a text message first (the
// session's id and folder) and last (the session ended). The stream keeps
// what it has sent before, so a frame like an earlier one costs a few
// bytes. A page that is behind gets the whole screen as it is now in place
// of the updates it has not been sent, and a count of the bells (outbox.h).
#pragma once

// clang-format off
#include <utility>  // before Asio: Boost 1.74's uses std::exchange without it
// clang-format on
#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <memory>
#include <string>

#include "web/deflater.h"
#include "web/outbox.h"
#include "web/session.h"

namespace volan::web {

using Request = boost::beast::http::request<boost::beast::http::string_body>;

class Page : public Viewer, public std::enable_shared_from_this<Page> {
 public:
  // `deflate`: the page reads the deflate stream; else each binary message
  // is the payloads as they are, their lengths in front (a browser without
  // a DecompressionStream).
  Page(boost::beast::tcp_stream stream, std::shared_ptr<Session> session, long reconnect_seconds,
       bool deflate = true);
  // Takes the WebSocket handshake of `request`, then shows the session.
  void run(Request request);
  void show(std::string payload) override;
  void end(const std::string& why) override;

 private:
  void send_text(std::string message);
  void read();
  void write();
  void close();

  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer buffer_;
  std::shared_ptr<Session> session_;
  long reconnect_seconds_;  // told to the page, which may hand its session to the next one
  Outbox outbox_;
  Outbox::Message writing_message_;  // what the write under way reads, until it completes
  Deflater deflater_;
  bool deflate_;
  bool writing_ = false, closing_ = false, closed_ = false;
};

// A page for which no session can start: the WebSocket taken, why said in
// one text message ({"refused": ...}, or as `what` names it), then closed.
void refuse_page(boost::beast::tcp_stream stream, Request request, const std::string& why,
                 const std::string& what = "refused");

}  // namespace volan::web
