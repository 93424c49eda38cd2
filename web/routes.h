// The server's HTTP: every request's head checked for this server's name
// (Host), the key and this server's Origin before any body is read, then
// routed: the page, its script and font, the session's
// WebSocket, the file list, downloads (converted by the tools) and uploads.
#pragma once

// clang-format off
#include <utility>  // before Asio: Boost 1.74's uses std::exchange without it
// clang-format on
#include <boost/asio.hpp>
#include <string>
#include <vector>

#include "web/options.h"
#include "web/session.h"
#include "web/tool_runs.h"
#include "web/waiting.h"

namespace volan::web {

// What the routes reach.
struct Services {
  const ServerOptions& options;
  std::string key;                 // every request carries it
  std::string font;                // font.json
  std::vector<std::string> hosts;  // the Host names it answers to (host_names)
  Waiting& waiting;
  Sessions& sessions;
  ToolRuns& tools;
};

// One accepted connection: its requests answered one at a time, or taken
// over by a page's WebSocket.
void serve_connection(Services& services, boost::asio::ip::tcp::socket socket);

}  // namespace volan::web
