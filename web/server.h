// volan-web: the suite in a web browser. An HTTP and WebSocket server
// (Boost.Beast) that serves one page and, for each page opened, runs the
// menu program as a session of its own: a process group in a folder of its
// own, its screens and keys carried over the channel of
// console/front/web_protocol.h, its files listed, downloaded (also as PDF
// or PNG through the tools) and uploaded over HTTP. Every request carries
// the key printed at start; nothing outside the session folders is reached.
#pragma once

#include <functional>
#include <string>

#include "web/options.h"

namespace volan::web {

// Listens, then calls `ready` with the address to open (key included), then
// serves until the process is told to stop (SIGINT, SIGTERM), ending every
// session. Returns the exit status; `error` says why it could not start.
int serve(const ServerOptions& options, const std::function<void(const std::string&)>& ready,
          std::string& error);

}  // namespace volan::web
