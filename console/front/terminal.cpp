#include "console/front/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/front/signals.h"
#include "os/posix.h"

namespace volan {

namespace {

// DECRST 1006 and 1000: no mouse reports.
constexpr char mouse_off[] = "\x1b[?1006l\x1b[?1000l";
// DECSET 1000 and 1006: a report of each press and wheel turn, in the SGR form.
constexpr char mouse_on[] = "\x1b[?1000h\x1b[?1006h";
// Mouse reports off (whether or not they were on: the fatal faults' handler
// writes this one sequence), SGR reset, DECTCEM show cursor, CUP to the
// last row, then a new line.
constexpr char leave_sequence[] = "\x1b[?1006l\x1b[?1000l\x1b[0m\x1b[?25h\x1b[25;1H\r\n";

constexpr size_t history_rows = 3000;       // rows kept for paging back
constexpr int page_rows = screen_rows - 1;  // one row stays in view across a page

constexpr const char* enlarge_text = "PLEASE MAKE THE TERMINAL AT LEAST 80 COLUMNS BY 25 ROWS.";

}  // namespace

// 24-bit where COLORTERM says the terminal takes it, 256 colours where TERM
// names them (xterm-256color, screen-256color, tmux-256color...), else sixteen.
static ColourDepth terminal_colour_depth() {
  const char* c = std::getenv("COLORTERM");
  if (c && (std::strcmp(c, "truecolor") == 0 || std::strcmp(c, "24bit") == 0))
    return ColourDepth::direct;
  const char* term = std::getenv("TERM");
  if (term && std::strstr(term, "256")) return ColourDepth::indexed;
  return ColourDepth::sixteen;
}

TerminalFrontEnd::TerminalFrontEnd(int in_fd, int out_fd, const termios* original,
                                   const Screen* shown, std::string typed_ahead, Printer& printer,
                                   const ProgramFolder& programs)
    : RealFrontEnd(printer, programs),
      in_(in_fd),
      out_(out_fd),
      renderer_(terminal_colour_depth()),
      unread_(std::move(typed_ahead)) {
  if (original) {
    original_ = *original;
    has_original_ = true;
  } else {
    has_original_ = tcgetattr(in_, &original_) == 0;
  }
  install_signal_handlers(out_, has_original_ ? &original_ : nullptr, leave_sequence);
  termios& raw = raw_;
  raw = original_;
  if (has_original_) {
    // Raw input: every byte as it comes, no echo, no signals from keys
    // (Ctrl-C arrives as a byte), no output translation.
    raw.c_iflag &= ~(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw.c_oflag &= ~OPOST;
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // TCSANOW, not TCSAFLUSH: what was typed ahead is kept for the program.
    tcsetattr(in_, TCSANOW, &raw);
  }
  if (shown) {
    renderer_.assume_shown(*shown);
    shown_ = *shown;
    shown_valid_ = true;
  }
  check_size();
}

TerminalFrontEnd::~TerminalFrontEnd() { restore(); }

void TerminalFrontEnd::write_all(const std::string& s) { os::write_all_waiting(out_, s); }

void TerminalFrontEnd::check_size() {
  // A dimension the terminal does not know is 0, and not known to be small.
  winsize ws{};
  bool small =
      ioctl(out_, TIOCGWINSZ, &ws) == 0 && ((ws.ws_col > 0 && ws.ws_col < terminal_columns) ||
                                            (ws.ws_row > 0 && ws.ws_row < screen_rows));
  if (small && !too_small_) {
    // SGR reset, ED erase, CUP home, then the request.
    write_all(std::string("\x1b[0m\x1b[2J\x1b[H") + enlarge_text);
  }
  if (!small && too_small_) renderer_.invalidate();
  too_small_ = small;
  renderer_.set_terminal_size(ws.ws_col, ws.ws_row);
}

CellSize TerminalFrontEnd::window_size() {
  winsize ws{};
  if (ioctl(out_, TIOCGWINSZ, &ws) != 0) return min_cell_size;
  return bounded({ws.ws_col, ws.ws_row});
}

void TerminalFrontEnd::draw(const Screen& screen) {
  owed_ = false;
  if (too_small_) return;
  cells_shown_ = false;
  write_all(renderer_.frame(screen));
  shown_ = screen;
  shown_.listener = nullptr;
  shown_valid_ = true;
}

void TerminalFrontEnd::draw_cells(const CellScreen& cells) {
  owed_ = false;
  if (too_small_) return;
  write_all(renderer_.frame(cells));
  // The copy kept follows the screen by the rows it changed.
  if (!shown_cells_ || shown_from_ != cells.lineage() || shown_cells_->size() != cells.size()) {
    shown_cells_ = cells;
    shown_cells_->listener = nullptr;
  } else {
    for (int r = 0; r < cells.rows(); ++r)
      if (cells.row_version(r) > shown_version_) shown_cells_->set_row(r, cells.row_cells(r));
  }
  shown_from_ = cells.lineage();
  shown_version_ = cells.version();
  cells_shown_ = true;
}

void TerminalFrontEnd::draw(Showing showing) {
  if (showing.cells)
    draw_cells(*showing.cells);
  else
    draw(*showing.text);
}

void TerminalFrontEnd::assume_shown(const CellScreen& cells) {
  if (too_small_) return;
  renderer_.assume_shown(cells);
  shown_cells_ = cells;
  shown_cells_->listener = nullptr;
  cells_shown_ = true;
}

void TerminalFrontEnd::frame(const Screen& screen) { draw(screen); }
void TerminalFrontEnd::frame(const CellScreen& cells) { draw_cells(cells); }

// The word goes over the last row of the frame the terminal shows, which
// itself stays as it was: the frame after the wait, or the next program's,
// is drawn from it.
void TerminalFrontEnd::show_printer_wait(bool waiting) {
  static constexpr std::string_view word = "WAITING FOR THE PRINTER";
  if (too_small_) return;
  if (cells_shown_) {
    if (!waiting) {
      write_all(renderer_.frame(*shown_cells_));
      return;
    }
    CellScreen notice = *shown_cells_;
    int last = notice.rows() - 1;
    for (int c = 0; c < notice.columns(); ++c)
      notice.at(last, c) = {
          c < static_cast<int>(word.size()) ? static_cast<std::uint8_t>(word[c]) : blank,
          palette_rgb(7), palette_rgb(0)};
    write_all(renderer_.frame(notice));
    return;
  }
  if (!shown_valid_) return;
  if (!waiting) {
    write_all(renderer_.frame(shown_));
    return;
  }
  Screen notice = shown_;
  for (int c = 0; c < notice.width; ++c) {
    int at = Screen::offset(notice.width, screen_rows - 1, c);
    notice.memory[at] = c < static_cast<int>(word.size()) ? word[c] : blank;
    notice.memory[at + 1] = 0x07;  // white on black
  }
  write_all(renderer_.frame(notice));
}

void TerminalFrontEnd::before_scroll(const Screen& screen) {
  history_.push_back(lay_out_row(screen, 0));
  if (history_.size() > history_rows) history_.pop_front();
}

Key TerminalFrontEnd::read_key(const Screen& screen) {
  taking_keys_ = false;
  report_mouse(false);
  for (;;) {
    Key key = *next_key({&screen, nullptr});
    if (key.kind == Key::suspend) {
      suspend({&screen, nullptr});
    } else if (key.kind == Key::page_up) {
      page(page_rows, screen);
    } else if (key.kind == Key::page_down) {
      page(-page_rows, screen);
    } else if (key.kind != Key::resize) {
      if (back_ > 0) page(-back_, screen);
      return key;
    }
  }
}

Key TerminalFrontEnd::read_key(const CellScreen& cells) {
  taking_keys_ = false;
  report_mouse(false);
  for (;;) {
    Key key = *next_key({nullptr, &cells});
    if (key.kind == Key::suspend)
      suspend({nullptr, &cells});
    else if (key.kind != Key::page_up && key.kind != Key::page_down)
      return key;
  }
}

std::optional<Key> TerminalFrontEnd::program_key(Showing showing, int timeout_ms) {
  taking_keys_ = true;
  if (back_ > 0 && showing.text) page(-back_, *showing.text);
  report_mouse(true);
  for (;;) {
    std::optional<Key> key = next_key(showing, timeout_ms);
    if (!key || key->kind != Key::suspend) return key;
    suspend(showing);
  }
}

Key TerminalFrontEnd::read_program_key(const Screen& screen) {
  for (;;) {
    Key key = *program_key({&screen, nullptr}, -1);
    if (key.kind != Key::resize) return key;
  }
}

Key TerminalFrontEnd::read_program_key(const CellScreen& cells) {
  return *program_key({nullptr, &cells}, -1);
}

namespace {
int milliseconds(std::chrono::milliseconds wait) {
  return static_cast<int>(std::clamp<long long>(wait.count(), 0, 1 << 30));
}
}  // namespace

std::optional<Key> TerminalFrontEnd::read_program_key_for(const Screen& screen,
                                                          std::chrono::milliseconds wait) {
  std::optional<Key> key = program_key({&screen, nullptr}, milliseconds(wait));
  if (key && key->kind == Key::resize) return std::nullopt;
  return key;
}

std::optional<Key> TerminalFrontEnd::read_program_key_for(const CellScreen& cells,
                                                          std::chrono::milliseconds wait) {
  return program_key({nullptr, &cells}, milliseconds(wait));
}

void TerminalFrontEnd::report_mouse(bool on) {
  if (on == mouse_on_) return;
  mouse_on_ = on;
  write_all(on ? mouse_on : mouse_off);
}

// Moves the view `rows` further back (forward when negative) through the
// rows scrolled away; the live screen once it is back at the end.
void TerminalFrontEnd::page(int rows, const Screen& screen) {
  int back = std::clamp(back_ + rows, 0, static_cast<int>(history_.size()));
  if (back == back_ || too_small_) return;
  back_ = back;
  if (back_ == 0) {
    draw(screen);
    return;
  }
  CellGrid view;
  CellGrid live = lay_out(screen);
  for (int r = 0; r < screen_rows; ++r)
    view[r] = r < back_ ? history_[history_.size() - back_ + r] : live[r - back_];
  // What is shown is not the live screen: shown_ stays as it was.
  write_all(renderer_.frame(view, screen_rows - 1, 0, false));
}

// A resize while the colour text screen is shown redraws it here, and is
// a key of kind Key::resize only for the cell screen, which the console
// resizes (the terminal draws it whole at its next frame).
std::optional<Key> TerminalFrontEnd::next_key(Showing showing, int timeout_ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (next_key_ < keys_.size()) return keys_[next_key_++];
    keys_.clear();
    key_bytes_.clear();
    next_key_ = 0;
    if (int sig = take_ending_signal()) {
      exit_status_ = 128 + sig;
      return Key{Key::interrupt};
    }
    if (take_stop()) return Key{Key::suspend};
    if (take_continue()) resume(showing);  // continued after a stop from outside
    if (take_resize()) {
      back_ = 0;
      check_size();
      renderer_.invalidate();
      if (showing.cells) return Key{Key::resize};
      draw(showing);
    }
    if (!unread_.empty()) {
      // One byte at a time, so the bytes after the key returned stay unread.
      if (showing.cells)
        decoder_.set_display_size(showing.cells->size());
      else
        decoder_.set_display_width(showing.text->width);
      auto byte = static_cast<std::uint8_t>(unread_.front());
      unread_.erase(0, 1);
      decode(byte);
      continue;
    }
    int wait = -1;
    if (timeout_ms >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      until - std::chrono::steady_clock::now())
                      .count();
      wait = static_cast<int>(std::max<long long>(left, 0));
    }
    // An escape or a character cut in two gives up after a short wait.
    bool cut_short = decoder_.waiting();
    if (cut_short) wait = wait < 0 ? 50 : std::min(wait, 50);
    if (owed_) draw(showing);
    if (!cut_short) before_waiting();
    pollfd p{in_, POLLIN, 0};
    int r = wait_unless_signalled(p, wait);
    if (r < 0) {
      if (errno == EINTR) continue;
      return Key{Key::end_of_input};
    }
    if (r == 0) {
      if (cut_short) {
        decoder_.timeout(keys_);
        key_bytes_.resize(keys_.size());
        if (!keys_.empty()) key_bytes_[0] = in_key_;
        in_key_.clear();
        if (!keys_.empty()) continue;
      }
      if (timeout_ms >= 0 && std::chrono::steady_clock::now() >= until) return std::nullopt;
      continue;
    }
    unsigned char buf[256];
    ssize_t n = ::read(in_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return Key{Key::end_of_input};
    unread_.assign(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
  }
}

// Feeds one byte to the decoder. The bytes of a key go with it, so that a
// key not used is handed on as typed; bytes that make no key (a line feed
// after a carriage return, an Alt-key) are dropped. A byte that completes
// two keys (ESC and Return; a character cut short, and the next) is the
// second one's, the bytes before it the first one's.
void TerminalFrontEnd::decode(std::uint8_t byte) {
  in_key_ += static_cast<char>(byte);
  size_t before = keys_.size();
  decoder_.feed(byte, keys_);
  key_bytes_.resize(keys_.size());
  if (keys_.size() == before + 1) {
    key_bytes_[before] = std::move(in_key_);
  } else if (keys_.size() > before) {
    key_bytes_[before] = in_key_.substr(0, in_key_.size() - 1);
    key_bytes_.back() = in_key_.substr(in_key_.size() - 1);
  }
  if (keys_.size() > before || !decoder_.waiting()) in_key_.clear();
}

bool TerminalFrontEnd::stop_requested() {
  if (int sig = take_ending_signal()) {
    exit_status_ = 128 + sig;
    return true;
  }
  // Keys typed meanwhile are kept, in order, for the line they belong to.
  pollfd p{in_, POLLIN, 0};
  if (poll(&p, 1, 0) > 0) {
    char buf[256];
    ssize_t n = ::read(in_, buf, sizeof buf);
    if (n > 0) unread_.append(buf, static_cast<size_t>(n));
  }
  for (size_t k = next_key_; k < keys_.size(); ++k)
    if (keys_[k].kind == Key::interrupt) return true;
  // Ctrl-C is byte 3, which no escape sequence or UTF-8 character holds.
  return unread_.find('\x03') != std::string::npos;
}

void TerminalFrontEnd::restore() {
  if (restored_) return;
  restored_ = true;
  give_back();
  disarm_fatal_restore();
}

// Ctrl-Z or SIGTSTP: the terminal as it was, as at the end, while the
// program is stopped; when it goes on, the suite's mode and the whole screen.
void TerminalFrontEnd::suspend(Showing showing) {
  give_back();
  stop_now();
  take_continue();
  resume(showing);
}

// Mouse reporting is back on if the program is still waiting for keys.
void TerminalFrontEnd::resume(Showing showing) {
  if (has_original_) tcsetattr(in_, TCSANOW, &raw_);
  if (taking_keys_) report_mouse(true);
  back_ = 0;
  too_small_ = false;  // the request to enlarge is written again if still needed
  check_size();
  renderer_.invalidate();
  draw(showing);
}

// The terminal's own settings back, the cursor below the last screen.
void TerminalFrontEnd::give_back() {
  report_mouse(false);
  // The shell prompt goes on the first row below the screen's last text, so
  // the whole last screen stays in view; below the last row when it is full.
  int rows = cells_shown_ ? shown_cells_->rows() : screen_rows;
  int last = rows - 1;
  if (cells_shown_ && !too_small_) {
    auto empty = [&](int r) {
      const Cell* cells = shown_cells_->row_cells(r);
      for (int c = 0; c < shown_cells_->columns(); ++c)
        if ((cells[c].ch != blank && cells[c].ch != 0) || cells[c].bg != Rgb{}) return false;
      return true;
    };
    while (last >= 0 && empty(last)) --last;
  } else if (shown_valid_ && !too_small_) {
    auto empty = [&](int r) {
      for (int c = 0; c < shown_.width; ++c) {
        std::uint8_t ch = shown_.char_at(r, c), a = shown_.attr_at(r, c);
        if ((ch != blank && ch != 0) || (a & (shown_.blinking ? 0x70 : 0xF0)) != 0) return false;
      }
      return true;
    };
    while (last >= 0 && empty(last)) --last;
  }
  if (last < rows - 1) {
    // SGR reset, DECTCEM show cursor, CUP to the row below the text.
    write_all("\x1b[0m\x1b[?25h\x1b[" + std::to_string(last + 2) + ";1H");
  } else if (rows == screen_rows) {
    write_all(leave_sequence);
  } else {
    // As leave_sequence, to the cell screen's last row.
    write_all("\x1b[?1006l\x1b[?1000l\x1b[0m\x1b[?25h\x1b[" + std::to_string(rows) + ";1H\r\n");
  }
  if (has_original_) tcsetattr(in_, TCSAFLUSH, &original_);
}

// Keys decoded and not used go back as the bytes that typed them.
std::string TerminalFrontEnd::unused_bytes() const {
  std::string bytes;
  for (size_t i = next_key_; i < keys_.size(); ++i) bytes += key_bytes_[i];
  bytes += in_key_;
  // A line feed after a carriage return is part of the Return already used.
  if (decoder_.after_return() && keys_.size() == next_key_ && in_key_.empty() && !unread_.empty() &&
      unread_.front() == '\n')
    bytes += unread_.substr(1);
  else
    bytes += unread_;
  return bytes;
}

// The next program turns mouse reporting on again if it waits for keys.
void TerminalFrontEnd::hand_over(Handover& h) {
  report_mouse(false);
  h.typed_ahead = unused_bytes().substr(0, longest_typed_ahead);
  h.terminal = true;
  h.saved_termios = has_original_;
  h.original = original_;
  if (const Screen* screen = shown()) {
    if (h.is_the_screen(*screen))
      h.shown_is_screen = true;
    else
      h.shown = *screen;
  } else if (cells_shown_ && !too_small_) {
    h.shown_cells = shown_cells_;
  }
}

}  // namespace volan
