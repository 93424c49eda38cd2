/*
 * Each session here runs the VOLAN program for one browser page, talking to it over a socket pair.
 * Frames from the program update the stored screen and go on to the attached viewer, while keys
 * and sizes from the page queue up and are written one frame at a time. A session outlives its
 * page for a while, so a returning page can be sent the whole screen again. Closing the channel, a
 * broken protocol and the end timer all lead to finish(), which reports to Sessions, the owner of
 * the running sessions and their folders.
 */
#include "web/session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <iostream>
#include <optional>
#include <vector>

#include "os/folder_limit.h"
#include "web/folder.h"
#include "web/folders.h"

namespace volan::web {

namespace asio = boost::asio;
using error_code = boost::system::error_code;

extern "C" char** environ;

namespace {

// Keys waiting for a program that has not read them yet: past this, the page
// is sending faster than the program takes them, and is held back.
constexpr std::size_t key_queue_bytes = 256 * 1024;

}  // namespace

Session::Session(Sessions& sessions, std::string id, std::string folder, std::string folder_id,
                 std::string printer_file)
    : sessions_(sessions),
      id_(std::move(id)),
      folder_(std::move(folder)),
      folder_id_(std::move(folder_id)),
      printer_file_(std::move(printer_file)),
      channel_(sessions.io()),
      away_(sessions.io()),
      idle_(sessions.io()),
      end_(sessions.io()) {}

// The session must already be held by a shared_ptr, because the callbacks set up here take weak or
// shared pointers to it. On false, error holds the reason and neither end of the pair stays open.
bool Session::start(std::string& error) {
  const ServerOptions& o = sessions_.options();
  std::string program = o.programs + "/VOLAN";
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
    error = std::strerror(errno);
    return false;
  }
  // Everything the child needs is made before the fork.
  std::vector<std::string> env;
  // Settings of the server's own that would compete with those added below are left out. The
  // equals sign keeps the match exact: TERM=xterm is dropped, TERMINFO=/x is kept.
  for (char** e = environ; *e; ++e) {
    std::string_view v(*e);
    if (v.starts_with("VOLAN_") || v.starts_with("TERM=") || v.starts_with("COLORTERM=") ||
        v.starts_with("XDG_STATE_HOME="))
      continue;
    env.emplace_back(v);
  }
  constexpr int child_channel = 3;
  env.push_back(std::string(channel_variable) + "=" + std::to_string(child_channel));
  env.push_back("VOLAN_PRINTER=" + folder_ + "/" + printer_file_);
  env.push_back("VOLAN_DRAFTS=" + folder_);
  // The place at the loom in each draft is the browser's own, kept in its
  // folder (and removed with it), not the server's user's shared by all.
  env.push_back("XDG_STATE_HOME=" + folder_ + "/" + state_folder);
  // What the programs save there is held to the folder's limit, as uploads are.
  env.push_back(std::string(os::folder_variable) + "=" + folder_);
  env.push_back(std::string(os::folder_limit_variable) + "=" + std::to_string(o.folder_limit));
  if (!o.loom_config.empty()) {
    env.push_back("VOLAN_LOOM_CONFIG=" + o.loom_config);
    env.push_back("VOLAN_LOOM_LOCK=" + o.loom_lock);
  }
  // These pointers lead into the strings of env, so env must not change from here to execve.
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char name[] = "VOLAN";
  char* argv[] = {name, nullptr};
  pid_t pid = fork();
  if (pid < 0) {
    error = std::strerror(errno);
    close(sv[0]);
    close(sv[1]);
    return false;
  }
  if (pid == 0) {
    become_own_group();
    if (chdir(folder_.c_str()) != 0) _exit(127);
    // Input and output go to /dev/null, and descriptor 2 stays the server's standard error. Any
    // step that fails before the program runs exits with 127.
    int null = open("/dev/null", O_RDWR);
    if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0) _exit(127);
    if (dup2(sv[1], child_channel) < 0) _exit(127);  // dup2 clears close-on-exec
    close_descriptors_from(child_channel + 1);
#if !defined(__SANITIZE_ADDRESS__)
    // (A sanitizer's shadow memory is address space far beyond any limit.)
    set_limit(RLIMIT_AS, o.memory_bytes);
#endif
    set_limit(RLIMIT_CPU, o.cpu_seconds);
    set_limit(RLIMIT_NOFILE, o.open_files);
    set_limit(RLIMIT_FSIZE, o.file_bytes);
    set_limit(RLIMIT_CORE, 0);
    execve(program.c_str(), argv, envp.data());
    _exit(127);
  }
  // Set from the parent as well, so the group exists before a later kill(-pid_), whichever process
  // runs first.
  setpgid(pid, pid);
  // With the parent's copy closed, the channel reads end of file once the program's side has no
  // holder left.
  close(sv[1]);
  pid_ = pid;
  channel_.assign(asio::local::stream_protocol(), sv[0]);
  sessions_.children().watch(pid, [weak = weak_from_this()](int) {
    if (auto s = weak.lock()) s->exited();
  });
  read_channel();
  idle();
  return true;
}

// The end waits up to two seconds, so output still in the channel can be read and shown. End of
// file there usually finishes the session sooner.
void Session::exited() {
  exited_ = true;
  schedule_end(std::chrono::seconds(2));
}

// Moving the expiry cancels the wait before it, whose handler then sees an error and does nothing.
// Keys restart this time, but a change of size does not.
void Session::idle() {
  idle_.expires_after(sessions_.options().idle_time);
  idle_.async_wait([weak = weak_from_this()](error_code ec) {
    if (auto s = weak.lock(); s && !ec) s->stop();
  });
}

void Session::read_channel() {
  channel_.async_read_some(
      asio::buffer(buffer_), [self = shared_from_this()](error_code ec, std::size_t n) {
        if (ec) {
          self->finish();
          return;
        }
        self->reader_.feed(std::string_view(self->buffer_.data(), n));
        std::string payload;
        FrameReader::Result r;
        // One read may hold several frames or part of one; the loop takes what is complete and the
        // next read goes on from there. An update reaches the viewer only after it has been
        // applied to screen_, so a page attached later starts from the same state.
        while ((r = self->reader_.next(payload)) == FrameReader::Result::payload) {
          if (decode_offer(payload)) {
            self->offer_ = payload;
          } else if (!is_bell(payload) && !apply_update(payload, self->screen_)) {
            r = FrameReader::Result::bad;
            break;
          }
          if (auto viewer = self->viewer_.lock()) viewer->show(payload);
        }
        // A program that breaks the protocol is not to be trusted further.
        if (r == FrameReader::Result::bad) {
          self->stop();
          self->finish();
          return;
        }
        self->read_channel();
      });
}

// The old page is told before it is replaced, and its later detach() is ignored because viewer_ no
// longer points to it. The new page gets the whole screen first, since the updates that follow are
// changes to it.
void Session::attach(const std::shared_ptr<Viewer>& viewer) {
  if (auto old = viewer_.lock(); old && old != viewer)
    old->end("THE SESSION WAS OPENED IN ANOTHER PAGE");
  viewer_ = viewer;
  away_.cancel();
  if (ended_) {
    viewer->end("THE SESSION HAS ENDED");
    return;
  }
  if (screen_) viewer->show(whole_payload(*screen_));
  if (!offer_.empty()) viewer->show(offer_);
}

std::string Session::whole_screen() const { return screen_ ? whole_payload(*screen_) : ""; }

void Session::detach(const Viewer* viewer) {
  if (viewer_.lock().get() != viewer) return;
  viewer_.reset();
  if (ended_) return;
  away_.expires_after(sessions_.options().reconnect_time);
  away_.async_wait([weak = weak_from_this()](error_code ec) {
    if (auto s = weak.lock(); s && !ec) s->stop();
  });
}

// Returns false once 256 KB are waiting, though this frame is queued all the same. A payload that
// is neither key nor size is dropped, and after the end everything is accepted and discarded.
bool Session::key(std::string_view payload) {
  if (ended_) return true;
  std::string frame;
  if (std::optional<Key> k = decode_key(payload)) {
    idle();
    frame = encode_key(*k);
  } else if (std::optional<CellSize> size = decode_size(payload)) {
    frame = encode_size(*size);
  } else {
    return true;
  }
  out_bytes_ += frame.size();
  out_.push_back(std::move(frame));
  if (!writing_) write_channel();
  return out_bytes_ < key_queue_bytes;
}

// The callback is cleared before it is called, so it runs once and may set a new one.
void Session::make_room() {
  if (room_) std::exchange(room_, nullptr)();
}

// Only one write is under way at a time. The frame stays at the front until it is written, because
// the write borrows its bytes. A held page is let go at 128 KB, half the limit, so it does not
// stop and start with each frame.
void Session::write_channel() {
  writing_ = true;
  asio::async_write(channel_, asio::buffer(out_.front()),
                    [self = shared_from_this()](error_code ec, std::size_t) {
                      self->writing_ = false;
                      if (ec) return;  // the program is gone; the read side ends the session
                      self->out_bytes_ -= self->out_.front().size();
                      self->out_.pop_front();
                      if (!self->out_.empty()) self->write_channel();
                      if (self->out_bytes_ <= key_queue_bytes / 2) self->make_room();
                    });
}

// A second call changes nothing, so it cannot push back the three seconds given to the programs.
// The test on pid_ matters: kill with 0 would signal the server's own group.
void Session::stop() {
  if (ended_ || stopping_) return;
  stopping_ = true;
  if (pid_ > 0) kill(-pid_, SIGTERM);
  schedule_end(std::chrono::seconds(3));
}

void Session::schedule_end(std::chrono::seconds after) {
  end_.expires_after(after);
  end_.async_wait([weak = weak_from_this()](error_code ec) {
    if (auto s = weak.lock(); s && !ec) s->finish();
  });
}

// Several paths may come here, so ended_ is set first and later calls return at once, such as the
// one from the read that closing the channel cancels.
void Session::finish() {
  if (ended_) return;
  ended_ = true;
  // Whatever of the group is left (a printer command) goes with it.
  if (pid_ > 0) kill(-pid_, SIGKILL);
  error_code ignored;
  channel_.close(ignored);
  away_.cancel();
  idle_.cancel();
  end_.cancel();
  if (auto viewer = viewer_.lock()) viewer->end("THE SESSION HAS ENDED");
  mark_used(folder_);
  // A page held back for a full queue must be let go here, as no further write will do it.
  make_room();
  sessions_.ended(*this);
}

std::shared_ptr<Session> Sessions::start(const std::string& folder_id, std::string& error,
                                         bool& unknown_folder) {
  unknown_folder = false;
  // A session that is stopping still counts until finish() has run.
  if (static_cast<int>(running_.size()) >= options_.max_sessions) {
    error =
        "ALL " + std::to_string(options_.max_sessions) + " SESSIONS THIS SERVER TAKES ARE IN USE";
    return nullptr;
  }
  std::string id = random_key();
  if (id.empty()) {
    error = "NO RANDOM NUMBERS";
    return nullptr;
  }
  remove_unused_folders();
  std::string fid = folder_id;
  std::string folder;
  // An empty id asks for a new folder, and make_folder fills in fid. A given id must name a folder
  // already here, or start() fails with unknown_folder set.
  if (fid.empty()) {
    folder = make_folder(options_.folder, fid, error, options_.max_folders);
    if (folder.empty()) return nullptr;
  } else if ((folder = folder_of_id(options_.folder, fid)).empty()) {
    // A folder an earlier server made before folders were marked: its
    // weaver's files kept, once its browser comes back.
    if ((folder = take_unmarked_folder(options_.folder, fid)).empty()) {
      unknown_folder = true;
      error = "THIS BROWSER'S FOLDER IS NOT ON THIS SERVER: A NEW ONE IS MADE FOR IT";
      return nullptr;
    }
    std::cerr << "volan-web: " << folder
              << ": a browser's folder an earlier volan-web made, taken as this server's (marked "
                 "now) for its browser\n";
  }
  mark_used(folder);
  auto s = std::make_shared<Session>(*this, id, folder, fid,
                                     printer_file_name(folder, std::time(nullptr), printer_files_));
  if (!s->start(error)) return nullptr;
  running_[id] = s;
  folders_[id] = folder;
  folder_order_.push_back(id);
  // The folders of long-ended sessions are forgotten (not removed).
  while (folder_order_.size() > 1000) {
    if (!running_.count(folder_order_.front())) folders_.erase(folder_order_.front());
    folder_order_.pop_front();
  }
  return s;
}

void Sessions::ended(const Session& s) {
  running_.erase(s.id());
  if (when_none_ && running_.empty()) std::exchange(when_none_, nullptr)();
}

// Folders of running sessions are passed along as in use, however old they are.
void Sessions::remove_unused_folders() {
  std::set<std::string> in_use;
  for (const auto& [id, s] : running_) in_use.insert(s->folder());
  if (!options_.folder.empty()) remove_unused(options_.folder, options_.keep_time, in_use);
}

void Sessions::sweep() {
  remove_unused_folders();
  sweep_.expires_after(std::chrono::hours(1));
  sweep_.async_wait([this](error_code ec) {
    if (!ec) sweep();
  });
}

// With nothing running, then is called before this returns; otherwise the last session to end
// calls it. The loop walks a copy, which keeps each session alive and stays valid if running_
// changes.
void Sessions::stop_all(std::function<void()> then) {
  sweep_.cancel();
  if (running_.empty()) return then();
  when_none_ = std::move(then);
  for (auto& [id, s] : std::map(running_)) s->stop();
}

}  // namespace volan::web
