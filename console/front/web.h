// The web front end: the program runs under volan-web, which shows it in a
// browser. The screen goes out as frames of the channel protocol
// (web_protocol.h), only when it changed, and keys and mouse presses come
// in the same way, over the descriptor the server handed down; typed file
// names reach only the session's folder, the working directory.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "console/front/real.h"
#include "console/front/web_protocol.h"

namespace volan {

class WebFrontEnd : public RealFrontEnd {
 public:
  // `shown` is what the page shows already (the last frame of the program
  // before), or null; `typed_ahead` the key frames it had read and not used.
  WebFrontEnd(int fd, const Screen* shown, std::string typed_ahead, Printer& printer,
              const ProgramFolder& programs);
  // The descriptor named in the environment, if it is a socket; else -1.
  static int channel_from_environment();

  void frame(const Screen& screen) override;
  Key read_key(const Screen& screen) override;
  bool stop_requested() override;
  // The page rings the bell: a key a line has no room for is not taken.
  bool bell() override;
  void hand_over(Handover& h) override;
  int interrupted_status() const override { return exit_status_; }

 private:
  std::optional<Key> read_frame(bool wait);
  void write_out(const std::string& bytes);

  int fd_;
  std::optional<web::ScreenFrame> shown_;
  std::deque<Key> pending_;  // read while asked to stop, not used yet
  bool closed_ = false;
  int exit_status_ = 130;
};

}  // namespace volan
