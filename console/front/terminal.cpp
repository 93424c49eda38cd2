#include "console/front/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "os/posix.h"

namespace volan {

namespace {

// Signal handlers only set these, except the fatal ones, which restore the
// terminal with one write() and tcsetattr before dying as they would have.
std::atomic<int> pending_signal{0};
std::atomic<bool> resized{false};
int fatal_fd = -1;
termios fatal_termios{};
bool fatal_armed = false;
// SGR reset, DECTCEM show cursor, CUP to the last row, then a new line.
constexpr char leave_sequence[] = "\x1b[0m\x1b[?25h\x1b[25;1H\r\n";

extern "C" void on_signal(int sig) { pending_signal = sig; }
extern "C" void on_resize(int) { resized = true; }
extern "C" void on_fatal(int sig) {
  if (fatal_armed) {
    ssize_t ignored = write(fatal_fd, leave_sequence, sizeof leave_sequence - 1);
    (void)ignored;
    tcsetattr(fatal_fd, TCSAFLUSH, &fatal_termios);
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

void install_handlers() {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = on_signal;  // no SA_RESTART: a waiting read wakes up
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &sa, nullptr);
  sa.sa_handler = on_resize;
  sigaction(SIGWINCH, &sa, nullptr);
  sa.sa_handler = on_fatal;
  sa.sa_flags = SA_RESETHAND;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &sa, nullptr);
}

constexpr const char* enlarge_text = "Please make the terminal at least 80 columns by 25 rows.";

}  // namespace

static bool wants_truecolor() {
  const char* c = std::getenv("COLORTERM");
  return c && (std::strcmp(c, "truecolor") == 0 || std::strcmp(c, "24bit") == 0);
}

TerminalFrontEnd::TerminalFrontEnd(int in_fd, int out_fd, const termios* original,
                                   const Screen* shown, Printer& printer,
                                   const ProgramFolder& programs)
    : RealFrontEnd(printer, programs), in_(in_fd), out_(out_fd), renderer_(wants_truecolor()) {
  if (original) {
    original_ = *original;
    has_original_ = true;
  } else {
    has_original_ = tcgetattr(in_, &original_) == 0;
  }
  fatal_fd = out_;
  fatal_termios = original_;
  fatal_armed = has_original_;
  install_handlers();
  termios raw = original_;
  if (has_original_) {
    // Raw input: every byte as it comes, no echo, no signals from keys
    // (Ctrl-C arrives as a byte), no output translation.
    raw.c_iflag &= ~(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw.c_oflag &= ~OPOST;
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(in_, TCSAFLUSH, &raw);
  }
  if (shown) {
    renderer_.assume_shown(*shown);
    shown_ = *shown;
    shown_valid_ = true;
  }
  check_size();
}

TerminalFrontEnd::~TerminalFrontEnd() { restore(); }

void TerminalFrontEnd::write_all(const std::string& s) { os::write_all(out_, s); }

void TerminalFrontEnd::check_size() {
  winsize ws{};
  bool small = ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 &&
               (ws.ws_col < terminal_columns || ws.ws_row < screen_rows);
  if (small && !too_small_) {
    // SGR reset, ED erase, CUP home, then the request.
    write_all(std::string("\x1b[0m\x1b[2J\x1b[H") + enlarge_text);
  }
  if (!small && too_small_) renderer_.invalidate();
  too_small_ = small;
}

void TerminalFrontEnd::draw(const Screen& screen) {
  if (too_small_) return;
  write_all(renderer_.frame(screen));
  shown_ = screen;
  shown_.listener = nullptr;
  shown_valid_ = true;
}

void TerminalFrontEnd::frame(const Screen& screen) { draw(screen); }

Key TerminalFrontEnd::read_key(const Screen& screen) {
  for (;;) {
    if (next_key_ < keys_.size()) return keys_[next_key_++];
    keys_.clear();
    next_key_ = 0;
    if (int sig = pending_signal.exchange(0)) {
      exit_status_ = 128 + sig;
      return {Key::interrupt};
    }
    if (resized.exchange(false)) {
      check_size();
      renderer_.invalidate();
      draw(screen);
    }
    pollfd p{in_, POLLIN, 0};
    // An escape or a character cut in two gives up after a short wait.
    int r = poll(&p, 1, decoder_.waiting() ? 50 : -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      return {Key::end_of_input};
    }
    if (r == 0) {
      decoder_.timeout(keys_);
      continue;
    }
    unsigned char buf[256];
    ssize_t n = ::read(in_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return {Key::end_of_input};
    for (ssize_t i = 0; i < n; ++i) decoder_.feed(buf[i], keys_);
  }
}

void TerminalFrontEnd::restore() {
  if (restored_) return;
  restored_ = true;
  // The shell prompt goes on the first row below the screen's last text, so
  // the whole last screen stays in view; below row 25 when it is full.
  int last = screen_rows - 1;
  if (shown_valid_ && !too_small_) {
    auto empty = [&](int r) {
      for (int c = 0; c < shown_.width; ++c) {
        std::uint8_t ch = shown_.char_at(r, c), a = shown_.attr_at(r, c);
        if ((ch != blank && ch != 0) || (a & (shown_.blinking ? 0x70 : 0xF0)) != 0) return false;
      }
      return true;
    };
    while (last >= 0 && empty(last)) --last;
  }
  if (last < screen_rows - 1) {
    // SGR reset, DECTCEM show cursor, CUP to the row below the text.
    write_all("\x1b[0m\x1b[?25h\x1b[" + std::to_string(last + 2) + ";1H");
  } else {
    write_all(leave_sequence);
  }
  if (has_original_) tcsetattr(in_, TCSAFLUSH, &original_);
  fatal_armed = false;
}

void TerminalFrontEnd::hand_over(Handover& h) {
  h.terminal = true;
  h.saved_termios = has_original_;
  h.original = original_;
  if (const Screen* screen = shown()) {
    h.shown = *screen;
    h.shown_valid = true;
  }
}

}  // namespace volan
