#include "console/front/web.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "console/file_names.h"
#include "console/front/signals.h"
#include "os/posix.h"

namespace volan {

WebFrontEnd::WebFrontEnd(int fd, const Screen* shown, std::string typed_ahead, Printer& printer,
                         const ProgramFolder& programs)
    : RealFrontEnd(printer, programs), fd_(fd) {
  // No terminal to give back: a fatal fault restores nothing.
  install_signal_handlers(-1, nullptr, "");
  confine_names_to_working_folder(true);
  if (shown) shown_ = web::screen_frame(*shown);
  web::FrameReader reader;
  reader.feed(typed_ahead);
  std::string payload;
  while (reader.next(payload) == web::FrameReader::Result::payload)
    if (std::optional<Key> k = web::decode_key(payload)) pending_.push_back(*k);
}

int WebFrontEnd::channel_from_environment() {
  const char* v = std::getenv(web::channel_variable);
  if (!v || *v < '0' || *v > '9') return -1;
  char* end = nullptr;
  long fd = std::strtol(v, &end, 10);
  struct stat st {};
  if (*end || fd < 3 || fd > 1 << 20 || fstat(static_cast<int>(fd), &st) != 0 ||
      !S_ISSOCK(st.st_mode))
    return -1;
  return static_cast<int>(fd);
}

// A server that is gone leaves the program talking to nobody: it ends.
void WebFrontEnd::write_out(const std::string& bytes) {
  if (int error = os::write_all_waiting(fd_, bytes)) throw OutputFailed{error};
}

void WebFrontEnd::frame(const Screen& screen) {
  web::ScreenFrame now = web::screen_frame(screen);
  if (shown_ && *shown_ == now) return;
  write_out(web::encode_screen(now));
  shown_ = std::move(now);
}

// One frame, read exactly, so that the keys after it stay in the channel for
// whoever reads next (the program switched to). nullopt when none came
// (without `wait`), a signal came, or the channel closed (closed_).
std::optional<Key> WebFrontEnd::read_frame(bool wait) {
  std::string got;
  std::size_t want = 2;
  bool header = true;
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    // Once a frame has begun, the rest of it is on its way.
    int r = wait_unless_signalled(p, got.empty() && !wait ? 0 : header && got.empty() ? -1 : 5000);
    if (r < 0 && errno == EINTR && got.empty()) return std::nullopt;
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      if (!got.empty()) closed_ = true;  // a frame cut short: the channel is broken
      return std::nullopt;
    }
    char buf[longest_typed_ahead];
    ssize_t n = ::read(fd_, buf, want - got.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      closed_ = true;
      return std::nullopt;
    }
    got.append(buf, static_cast<std::size_t>(n));
    if (got.size() < want) continue;
    if (header) {
      std::size_t len = static_cast<std::uint8_t>(got[0]) << 8 | static_cast<std::uint8_t>(got[1]);
      if (len == 0 || len > 1 + web::key_body) {
        closed_ = true;
        return std::nullopt;
      }
      header = false;
      got.clear();
      want = len;
      continue;
    }
    std::optional<Key> key = web::decode_key(got);
    if (!key) closed_ = true;
    return key;
  }
}

bool WebFrontEnd::bell() {
  write_out(web::encode_bell());
  return true;
}

Key WebFrontEnd::read_key(const Screen& screen) {
  frame(screen);
  for (;;) {
    if (!pending_.empty()) {
      Key k = pending_.front();
      pending_.pop_front();
      return k;
    }
    if (closed_) return {Key::end_of_input};
    if (int sig = take_ending_signal()) {
      exit_status_ = 128 + sig;
      return {Key::interrupt};
    }
    take_stop();
    take_continue();
    take_resize();
    if (std::optional<Key> k = read_frame(true)) return *k;
  }
}

bool WebFrontEnd::stop_requested() {
  if (int sig = take_ending_signal()) {
    exit_status_ = 128 + sig;
    return true;
  }
  // Keys sent meanwhile are kept, in order, for what comes next.
  while (!closed_ && pending_.size() < longest_typed_ahead / 8) {
    std::optional<Key> k = read_frame(false);
    if (!k) break;
    pending_.push_back(*k);
  }
  for (const Key& k : pending_)
    if (k.kind == Key::interrupt) return true;
  return false;
}

void WebFrontEnd::hand_over(Handover& h) {
  h.terminal = false;
  if (shown_) {
    h.shown = Screen{};
    h.shown.width = shown_->width;
    h.shown.blinking = shown_->blinking;
    std::copy(shown_->cells.begin(), shown_->cells.end(), h.shown.memory.begin());
    h.shown_valid = true;
  }
  for (const Key& k : pending_) {
    std::string f = web::encode_key(k);
    if (h.typed_ahead.size() + f.size() > longest_typed_ahead) break;
    h.typed_ahead += f;
  }
}

}  // namespace volan
