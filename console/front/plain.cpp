#include "console/front/plain.h"

#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/screen/cp437.h"
#include "os/posix.h"

namespace volan {

namespace {
constexpr size_t longest_kept_line = 4096;  // the rest of a longer line is dropped
}

// A transcript that cannot be written would leave the weaver answering
// questions nobody sees: the program ends instead.
void PlainFrontEnd::write_out(const std::string& s) {
  if (int error = os::write_all_waiting(out_, s)) throw OutputFailed{error};
}

PlainFrontEnd::PlainFrontEnd(int in_fd, int out_fd, Printer& printer, const ProgramFolder& programs)
    : RealFrontEnd(printer, programs), in_(in_fd), out_(out_fd) {
  struct stat in {};
  struct stat out {};
  same_terminal_ = isatty(in_) && isatty(out_) && fstat(in_, &in) == 0 && fstat(out_, &out) == 0 &&
                   in.st_rdev == out.st_rdev;
}

// Asked at each line, as whoever shares the terminal may turn echo off.
bool PlainFrontEnd::echoes() const {
  termios t{};
  return same_terminal_ && tcgetattr(in_, &t) == 0 && (t.c_lflag & ECHO);
}

void PlainFrontEnd::assume_shown(const Screen& screen) {
  for (int r = 0; r < screen_rows; ++r) {
    std::string row = cp437_text_utf8(screen.row_text(r));
    if (row.empty())
      shown_[r].reset();
    else
      shown_[r] = row;
  }
  scrolls_ = screen.scrolls;
  clears_ = screen.clears;
  width_ = screen.width;
}

void PlainFrontEnd::follow_scrolls(const Screen& screen) {
  if (screen.clears != clears_) {
    // A cleared screen starts a new page: everything on it is new.
    clears_ = screen.clears;
    for (auto& row : shown_) row.reset();
  }
  std::uint64_t moved = screen.scrolls - scrolls_;
  scrolls_ = screen.scrolls;
  if (moved == 0) return;
  int m = moved > static_cast<std::uint64_t>(screen_rows) ? screen_rows : static_cast<int>(moved);
  for (int r = 0; r < screen_rows; ++r)
    shown_[r] = r + m < screen_rows ? shown_[r + m] : std::nullopt;
  open_row_ = open_row_ >= m ? open_row_ - m : -1;
}

// The top row is about to leave the screen: write it first if it is new.
void PlainFrontEnd::before_scroll(const Screen& screen) {
  follow_scrolls(screen);
  std::string top = cp437_text_utf8(screen.row_text(0));
  if (shown_[0] == top || (top.empty() && shown_[0])) return;
  std::string out;
  append_row(out, 0, top, false);
  write_out(out);
  shown_[0] = top;
}

// Appends row r's text: the rest of it when it continues the open row, else
// the whole of it on a line of its own. `open` leaves the line without its end.
void PlainFrontEnd::append_row(std::string& out, int r, const std::string& text, bool open) {
  if (r == open_row_ && text.compare(0, open_text_.size(), open_text_) == 0) {
    out += text.substr(open_text_.size());
  } else {
    if (open_row_ >= 0) out += "\n";
    out += text;
  }
  open_row_ = open ? r : -1;
  if (open)
    open_text_ = text;
  else
    out += "\n";
}

// Writes every row with something new: rows with new text, the cursor's row
// (left open, so a prompt and its answer share a line), and the empty rows
// between them, so empty lines stand where the screen has them.
void PlainFrontEnd::frame(const Screen& screen) {
  // Between the keys of an echoed line only the line itself changes.
  if (echoed_line_) return;
  follow_scrolls(screen);
  width_ = screen.width;
  std::array<std::string, screen_rows> now;
  std::array<bool, screen_rows> write{};
  int last = -1;
  for (int r = 0; r < screen_rows; ++r) {
    now[r] = cp437_text_utf8(screen.row_text(r));
    bool is_new = shown_[r] != now[r];
    if (is_new && !now[r].empty()) write[r] = true, last = r;
    if (r == screen.row && (is_new || r != open_row_)) write[r] = true, last = std::max(last, r);
  }
  for (int r = 0; r < last; ++r)
    if (!write[r] && now[r].empty() && !shown_[r]) write[r] = true;
  std::string out;
  for (int r = 0; r <= last; ++r) {
    if (!write[r]) {
      if (now[r].empty() && shown_[r] && !shown_[r]->empty()) shown_[r].reset();  // cleared
      continue;
    }
    std::string text = now[r];
    // The cursor's row keeps its blanks up to the cursor ("? " of a prompt).
    if (r == screen.row) {
      size_t upto = static_cast<size_t>(screen.column);
      std::string raw = screen.row_text(r);
      if (raw.size() < upto) text += std::string(upto - raw.size(), ' ');
    }
    append_row(out, r, text, r == screen.row);
    shown_[r] = now[r];
  }
  write_out(out);
}

// The rows an echoed line filled are on the terminal already, its end too:
// the transcript goes on below them.
void PlainFrontEnd::line_done(const Screen& screen, std::string_view) {
  if (echoed_line_) {
    echoed_line_ = false;
    follow_scrolls(screen);
    if (open_row_ >= 0)
      for (int r = open_row_; r < screen.row; ++r) shown_[r] = cp437_text_utf8(screen.row_text(r));
    open_row_ = -1;
  }
  frame(screen);
}

bool PlainFrontEnd::fill() {
  pending_.clear();
  next_ = 0;
  if (closed_) return false;
  std::string bytes;
  bool any = false;
  echoed_line_ = false;
  before_waiting();
  for (;;) {
    char c;
    ssize_t n = ::read(in_, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // Left non-blocking by a program sharing it: the line is yet to come.
      pollfd p{in_, POLLIN, 0};
      poll(&p, 1, -1);
      continue;
    }
    if (n <= 0) {
      closed_ = true;
      break;
    }
    any = true;
    if (c == '\n') {
      echoed_line_ = echoes();
      break;
    }
    if (bytes.size() < longest_kept_line) bytes.push_back(c);
  }
  if (!any) return false;
  Utf8Decoder decoder;
  std::u32string cps;
  for (char c : bytes) decoder.feed(static_cast<std::uint8_t>(c), cps);
  if (decoder.in_sequence()) cps.push_back(0xFFFD);
  for (char32_t cp : cps) {
    if (cp < 0x20 || cp == 0x7F) continue;  // control characters type nothing
    pending_.push_back(static_cast<char>(unicode_to_cp437(cp)));
  }
  pending_.push_back('\n');
  return true;
}

Key PlainFrontEnd::read_key(const Screen&) {
  // A key a program left decoded and unused counts in the line.
  while (next_key_ < keys_.size()) {
    Key key = keys_[next_key_++];
    if (key.kind == Key::character || key.kind == Key::enter || key.kind == Key::backspace)
      return key;
  }
  if (next_ >= pending_.size() && !fill()) return {Key::end_of_input};
  char c = pending_[next_++];
  if (c == '\n') return {Key::enter};
  return {Key::character, static_cast<std::uint8_t>(c)};
}

Key PlainFrontEnd::read_program_key(const Screen& screen) {
  // What is left of a line read already comes first.
  if (next_ < pending_.size()) {
    char c = pending_[next_++];
    if (c == '\n') return {Key::enter};
    return {Key::character, static_cast<std::uint8_t>(c)};
  }
  decoder_.set_display_width(screen.width);
  for (;;) {
    if (next_key_ < keys_.size()) return keys_[next_key_++];
    keys_.clear();
    next_key_ = 0;
    if (closed_) return {Key::end_of_input};
    before_waiting();
    pollfd p{in_, POLLIN, 0};
    // An escape or a character cut in two gives up after a short wait.
    if (decoder_.waiting() && poll(&p, 1, 50) == 0) {
      decoder_.timeout(keys_);
      continue;
    }
    char c;
    ssize_t n = ::read(in_, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // Left non-blocking by a program sharing it: the key is yet to come.
      poll(&p, 1, -1);
      continue;
    }
    if (n <= 0) {
      closed_ = true;
      decoder_.timeout(keys_);
      continue;
    }
    decoder_.feed(static_cast<std::uint8_t>(c), keys_);
  }
}

}  // namespace volan
