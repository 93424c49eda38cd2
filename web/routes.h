// The server's HTTP: every request checked for the key and this server's
// Origin, then routed: the page, its script and font, the session's
// WebSocket, the file list, downloads (converted by the tools) and uploads.
#pragma once

// clang-format off
#include <utility>  // before Asio: Boost 1.74's uses std::exchange without it
// clang-format on
#include <boost/asio.hpp>
#include <string>

#include "web/server.h"
#include "web/session.h"
#include "web/tool_runs.h"

namespace volan::web {

// What the routes reach.
struct Services {
  const ServerOptions& options;
  std::string key;   // every request carries it
  std::string font;  // font.json
  Sessions& sessions;
  ToolRuns& tools;
};

// One accepted connection: its requests answered one at a time, or taken
// over by a page's WebSocket.
void serve_connection(Services& services, boost::asio::ip::tcp::socket socket);

}  // namespace volan::web
