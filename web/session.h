// The weavers' sessions: for each, VOLAN and whatever it switches to, one
// process group in a dated folder of its own, with limits, the channel of
// console/front/web_protocol.h a socket pair; and the page showing it (if
// any), which may go and come back within the reconnect time.
#pragma once

#include <sys/types.h>

// clang-format off
#include <utility>  // before Asio: Boost 1.74's uses std::exchange without it
// clang-format on
#include <array>
#include <boost/asio.hpp>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "console/front/web_protocol.h"
#include "web/options.h"
#include "web/processes.h"

namespace volan::web {

// What shows a session: a page's WebSocket (or a test's stand-in).
class Viewer {
 public:
  virtual ~Viewer() = default;
  // A payload of the channel: a screen update, the bell, the keys offered.
  virtual void show(std::string payload) = 0;
  // The session has ended, or another page took it over: a last word.
  virtual void end(const std::string& why) = 0;
};

class Sessions;

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(Sessions& sessions, std::string id, std::string folder, std::string folder_id,
          std::string printer_file);
  bool start(std::string& error);
  // The viewer shows the session from now on (the last screen at once); one
  // that showed it before is ended.
  void attach(const std::shared_ptr<Viewer>& viewer);
  // The viewer has gone: the session waits the reconnect time for another.
  void detach(const Viewer* viewer);
  // A key or window size payload from the page, sent on to the programs.
  // False when the keys waiting for them are at their bound: the page then
  // reads no more until `room` is called (its keys wait in the network,
  // none is lost).
  bool key(std::string_view payload);
  void when_room(std::function<void()> room) { room_ = std::move(room); }
  // The screen as it is now, as one whole update's payload ("" before the
  // first), for a page that has fallen behind.
  std::string whole_screen() const;
  // Asks the programs to end (as a terminal's hang-up would), then makes sure.
  void stop();
  const std::string& id() const { return id_; }
  const std::string& folder() const { return folder_; }
  // The id of the browser's folder the session works in, for the page to keep.
  const std::string& folder_id() const { return folder_id_; }
  bool ended() const { return ended_; }
  pid_t pid() const { return pid_; }

 private:
  void exited();
  void read_channel();
  void write_channel();
  void make_room();
  void finish();
  void schedule_end(std::chrono::seconds after);
  void idle();

  Sessions& sessions_;
  std::string id_, folder_, folder_id_, printer_file_;
  pid_t pid_ = -1;
  boost::asio::local::stream_protocol::socket channel_;
  std::array<char, 16384> buffer_{};
  FrameReader reader_;
  std::optional<ScreenFrame> screen_;  // as the updates so far have made it
  std::string offer_;                  // the last keys offered, a payload
  std::weak_ptr<Viewer> viewer_;
  boost::asio::steady_timer away_, idle_, end_;
  std::deque<std::string> out_;
  std::size_t out_bytes_ = 0;
  std::function<void()> room_;
  bool writing_ = false;
  bool ended_ = false;
  bool exited_ = false;
  bool stopping_ = false;
};

// The sessions running, and the folders of those that ran.
class Sessions {
 public:
  // Folders unused for the time kept are removed now, at every session's
  // start, and every hour.
  Sessions(boost::asio::io_context& io, const ServerOptions& options, Children& children)
      : io_(io), options_(options), children_(children), sweep_(io) {
    sweep();
  }
  boost::asio::io_context& io() { return io_; }
  const ServerOptions& options() const { return options_; }
  Children& children() { return children_; }

  std::shared_ptr<Session> live(const std::string& id) {
    auto it = running_.find(id);
    return it == running_.end() ? nullptr : it->second;
  }
  // A session's folder, while it runs and after it has ended; "" for none.
  std::string folder_of(const std::string& id) {
    auto it = folders_.find(id);
    return it == folders_.end() ? "" : it->second;
  }
  std::size_t running() const { return running_.size(); }
  // A new session in the browser's folder of `folder_id` ("": a new
  // folder), or null with the reason in words (too many, cannot start);
  // `unknown_folder` set when the id names no folder the server made (none
  // is made for it). Folders unused for the time kept are removed first.
  std::shared_ptr<Session> start(const std::string& folder_id, std::string& error,
                                 bool& unknown_folder);
  std::shared_ptr<Session> start(std::string& error) {
    bool unknown = false;
    return start("", error, unknown);
  }
  // Stops every session; `then` is called once none is left.
  void stop_all(std::function<void()> then);
  // Called by a session that has ended.
  void ended(const Session& s);
  // Removes the folders unused for the time kept, but those in use.
  void remove_unused_folders();

 private:
  void sweep();

  boost::asio::io_context& io_;
  const ServerOptions& options_;
  Children& children_;
  std::map<std::string, std::shared_ptr<Session>> running_;
  std::map<std::string, std::string> folders_;
  std::deque<std::string> folder_order_;
  std::set<std::string> printer_files_;  // given to sessions, made when they print
  boost::asio::steady_timer sweep_;
  std::function<void()> when_none_;
};

}  // namespace volan::web
