#include "console/front/web.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
  web::FrameReader reader(web::longest_incoming);
  reader.feed(typed_ahead);
  std::string payload;
  while (reader.next(payload) == web::FrameReader::Result::payload) take(payload);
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

void WebFrontEnd::show(web::ScreenFrame now) {
  // A program's first update is sent even when the screen it was handed is
  // the same: the page learns whether this one reads a line.
  std::string update = web::encode_update(shown_ ? &*shown_ : nullptr, now, !updated_);
  if (update.empty()) return;
  write_out(update);
  shown_ = std::move(now);
  updated_ = true;
}

void WebFrontEnd::offer_keys(const std::vector<OfferedKey>& keys) {
  std::vector<OfferedKey> sent;
  for (const OfferedKey& k : keys)
    if (sent.size() < web::most_offered && web::sendable(std::vector<OfferedKey>{k}))
      sent.push_back(k);
  if (sent == offered_) return;
  write_out(web::encode_offer(sent));
  offered_ = std::move(sent);
}

// A key goes on to the program; the window's size is kept for the cell screen.
void WebFrontEnd::take(std::string_view payload) {
  if (std::optional<Key> k = web::decode_key(payload)) {
    pending_.push_back(*k);
  } else if (std::optional<CellSize> size = web::decode_size(payload)) {
    window_ = *size;
    window_told_ = true;
  } else {
    closed_ = true;  // whatever else comes cannot be trusted
  }
}

// One frame, read exactly, so that the frames after it stay in the channel
// for whoever reads next (the program switched to).
bool WebFrontEnd::read_frame(int wait_ms) {
  std::string got;
  std::size_t want = web::length_bytes;
  bool header = true;
  for (;;) {
    if (got.empty() && header) before_waiting();
    pollfd p{fd_, POLLIN, 0};
    // Once a frame has begun, the rest of it is on its way.
    int r = wait_unless_signalled(p, got.empty() && header ? wait_ms : 5000);
    if (r < 0 && errno == EINTR && got.empty() && header) return false;
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      if (!got.empty() || !header) closed_ = true;  // a frame cut short: the channel is broken
      return false;
    }
    char buf[web::longest_incoming];
    ssize_t n = ::read(fd_, buf, want - got.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      closed_ = true;
      return false;
    }
    got.append(buf, static_cast<std::size_t>(n));
    if (got.size() < want) continue;
    if (header) {
      std::size_t len = 0;
      for (char c : got) len = len << 8 | static_cast<std::uint8_t>(c);
      if (len == 0 || len > web::longest_incoming) {
        closed_ = true;
        return false;
      }
      header = false;
      got.clear();
      want = len;
      continue;
    }
    take(got);
    return true;
  }
}

std::optional<Key> WebFrontEnd::next_key(
    const CellScreen* cells, int columns, int rows,
    std::optional<std::chrono::steady_clock::time_point> until) {
  for (;;) {
    if (cells && window_told_ && cells->size() != window_) return Key{Key::resize};
    if (!pending_.empty()) {
      Key k = pending_.front();
      pending_.pop_front();
      // A press is on the screen shown, or it is no press.
      if (k.kind == Key::mouse && (k.row > rows || k.column > columns)) continue;
      return k;
    }
    if (closed_) return Key{Key::end_of_input};
    if (int sig = take_ending_signal()) {
      exit_status_ = 128 + sig;
      return Key{Key::interrupt};
    }
    take_stop();
    take_continue();
    take_resize();
    int wait_ms = -1;
    if (until) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          *until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      wait_ms = static_cast<int>(std::min<long long>(left.count(), 1 << 30));
    }
    read_frame(wait_ms);
  }
}

Key WebFrontEnd::read_key(const Screen& screen) {
  typing_ = true;
  frame(screen);
  return *next_key(nullptr, screen.width, screen_rows, std::nullopt);
}

Key WebFrontEnd::read_key(const CellScreen& cells) {
  typing_ = true;
  frame(cells);
  return *next_key(&cells, cells.columns(), cells.rows(), std::nullopt);
}

Key WebFrontEnd::read_program_key(const Screen& screen) {
  typing_ = false;
  frame(screen);
  return *next_key(nullptr, screen.width, screen_rows, std::nullopt);
}

Key WebFrontEnd::read_program_key(const CellScreen& cells) {
  typing_ = false;
  frame(cells);
  return *next_key(&cells, cells.columns(), cells.rows(), std::nullopt);
}

std::optional<Key> WebFrontEnd::read_program_key_for(const Screen& screen,
                                                     std::chrono::milliseconds wait) {
  typing_ = false;
  frame(screen);
  return next_key(nullptr, screen.width, screen_rows, std::chrono::steady_clock::now() + wait);
}

std::optional<Key> WebFrontEnd::read_program_key_for(const CellScreen& cells,
                                                     std::chrono::milliseconds wait) {
  typing_ = false;
  frame(cells);
  return next_key(&cells, cells.columns(), cells.rows(), std::chrono::steady_clock::now() + wait);
}

bool WebFrontEnd::bell() {
  write_out(web::encode_bell());
  return true;
}

bool WebFrontEnd::stop_requested() {
  if (int sig = take_ending_signal()) {
    exit_status_ = 128 + sig;
    return true;
  }
  // Keys sent meanwhile are kept, in order, for what comes next.
  while (!closed_ && pending_.size() < longest_typed_ahead / 16 && read_frame(0)) {
  }
  for (const Key& k : pending_)
    if (k.kind == Key::interrupt) return true;
  return false;
}

void WebFrontEnd::hand_over(Handover& h) {
  h.terminal = false;
  // The next program sends the whole screen unless the page shows the
  // colour text memory, which the handover can carry.
  if (shown_ && shown_->kind == web::ScreenFrame::text) {
    Screen& shown = h.shown.emplace();
    shown.set_width(shown_->columns);
    shown.blinking = shown_->blinking;
    shown.cursor_shown = shown_->cursor_shown;
    shown.set_cursor(shown_->row, shown_->column);
    std::copy(shown_->data.begin(), shown_->data.end(), shown.memory.begin());
  }
  if (window_told_) h.typed_ahead = web::encode_size(window_);
  for (const Key& k : pending_) {
    std::string f = web::encode_key(k);
    if (h.typed_ahead.size() + f.size() > longest_typed_ahead) break;
    h.typed_ahead += f;
  }
}

}  // namespace volan
