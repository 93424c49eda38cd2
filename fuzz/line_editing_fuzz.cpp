// Key decoding and line editing: the input's bytes, after two bytes of
// settings, are what a terminal sends; the key decoder turns them into keys
// and the console edits typed lines with them, answering one question after
// another until the input ends.
//
// Settings, first byte: bit 0 Caps Lock, bit 1 a 40-column screen, bits 2-3
// the question (one number; one text; two numbers; two numbers and a text),
// bit 4 keys waited for one at a time, up to a Return, before each question.
// Second byte: the low four bits, when not 0, give up waiting (as after a
// pause) every that many bytes.
#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/front/keys.h"
#include "console/frontend.h"
#include "fuzz/check.h"
#include "suite/suite.h"

using namespace volan;

namespace {

// Feeds the decoder one byte or one pause and checks what it gives.
class CheckedDecoder {
 public:
  void feed(std::uint8_t b, std::deque<Key>& out) {
    bool ground = !decoder_.waiting();
    std::vector<Key> keys;
    decoder_.feed(b, keys);
    // A byte completes at most a broken sequence's replacement and itself.
    FUZZ_CHECK(keys.size() <= 2);
    for (const Key& k : keys) {
      FUZZ_CHECK(k.kind != Key::end_of_input);
      if (k.kind == Key::function) FUZZ_CHECK(k.number >= 1 && k.number <= 10);
      // A mouse key names a cell of the screen.
      if (k.kind == Key::mouse)
        FUZZ_CHECK(k.button != Key::Mouse::none && k.row >= 1 && k.row <= screen_rows &&
                   k.column >= 1 && k.column <= width_);
    }
    // Outside any sequence a printable ASCII byte types itself, CR is Return.
    if (ground && b >= 0x20 && b <= 0x7E)
      FUZZ_CHECK(keys.size() == 1 && keys[0].kind == Key::character && keys[0].ch == b);
    if (ground && b == '\r') FUZZ_CHECK(keys.size() == 1 && keys[0].kind == Key::enter);
    out.insert(out.end(), keys.begin(), keys.end());
  }
  void pause(std::deque<Key>& out) {
    std::vector<Key> keys;
    decoder_.timeout(keys);
    FUZZ_CHECK(!decoder_.waiting());
    // A character cut short, an Escape on its own, or both.
    for (const Key& k : keys)
      FUZZ_CHECK((k.kind == Key::character && k.ch == '?') || k.kind == Key::escape);
    FUZZ_CHECK(keys.size() <= 2);
    out.insert(out.end(), keys.begin(), keys.end());
  }
  void set_display_width(int columns) {
    width_ = columns;
    decoder_.set_display_width(columns);
  }

 private:
  KeyDecoder decoder_;
  int width_ = 80;
};

class FuzzFrontEnd : public FrontEnd {
 public:
  FuzzFrontEnd(const std::uint8_t* data, std::size_t size, int pause_every, bool caps)
      : data_(data), size_(size), pause_every_(pause_every), caps_(caps) {}

  void frame(const Screen&) override {}

  Key read_key(const Screen& screen) override {
    check_echo(screen);
    Key key = next_key();
    // What the line must hold, kept here as the weaver sees it.
    if (key.kind == Key::character && typed_.size() < 255) {
      std::uint8_t ch = key.ch;
      if (caps_ && ch >= 'a' && ch <= 'z') ch = static_cast<std::uint8_t>(ch - 'a' + 'A');
      typed_.push_back(static_cast<char>(ch));
    } else if (key.kind == Key::backspace && !typed_.empty()) {
      typed_.pop_back();
    }
    return key;
  }

  // A key the program waits for: whatever comes, but for the ways out,
  // which the console takes.
  Key read_program_key(const Screen&) override { return next_key(); }

  void set_display_width(int columns) { decoder_.set_display_width(columns); }

  void line_done(const Screen& screen, std::string_view line) override {
    FUZZ_CHECK(line == typed_);
    FUZZ_CHECK(screen.column == 0 && !screen.pending_wrap);
    typed_.clear();
  }

  bool program_exists(std::string_view) override { return true; }
  PrinterResult printer_write(std::string_view, std::string&) override {
    return PrinterResult::sent;
  }

  // The bytes the console never asked for still go through the decoder.
  void drain() {
    while (at_ < size_) next_byte();
    decoder_.pause(keys_);
  }

 private:
  Key next_key() {
    while (keys_.empty() && at_ < size_) next_byte();
    if (keys_.empty() && !paused_at_end_) {
      paused_at_end_ = true;
      decoder_.pause(keys_);
    }
    if (keys_.empty()) return {Key::end_of_input};
    Key key = keys_.front();
    keys_.pop_front();
    return key;
  }

  void next_byte() {
    decoder_.feed(data_[at_++], keys_);
    if (pause_every_ && at_ % pause_every_ == 0) decoder_.pause(keys_);
  }

  // The cursor is on the screen, and the line typed so far stands just
  // before it, however it wrapped or scrolled.
  void check_echo(const Screen& s) const {
    FUZZ_CHECK(s.row >= 0 && s.row < screen_rows && s.column >= 0 && s.column < s.width);
    FUZZ_CHECK(s.cursor_shown);
    long cursor = static_cast<long>(s.row) * s.width + s.column + (s.pending_wrap ? 1 : 0);
    long first = cursor - static_cast<long>(typed_.size());
    FUZZ_CHECK(first >= 0);
    for (std::size_t i = 0; i < typed_.size(); ++i) {
      long cell = first + static_cast<long>(i);
      FUZZ_CHECK(s.char_at(cell / s.width, cell % s.width) == static_cast<std::uint8_t>(typed_[i]));
    }
  }

  const std::uint8_t* data_;
  std::size_t size_, at_ = 0;
  int pause_every_;
  bool caps_;
  bool paused_at_end_ = false;
  CheckedDecoder decoder_;
  std::deque<Key> keys_;
  std::string typed_;
};

// Asks the chosen question again and again and shows the answers; with
// `keys`, takes keys up to a Return after each answer.
[[noreturn]] void answer_questions(Console& con, int question, bool keys) {
  float a = 0, b = 0;
  std::string text;
  for (;;) {
    for (Key k{Key::character}; keys && k.kind != Key::enter;) {
      k = con.read_key();
      FUZZ_CHECK(k.kind != Key::end_of_input && k.kind != Key::ctrl_d && k.kind != Key::interrupt &&
                 k.kind != Key::suspend);
    }
    switch (question) {
      case 0:
        con.input_values("NUMBER", true, {&a});
        break;
      case 1:
        con.input_values("NAME", true, {&text});
        break;
      case 2:
        con.input_values("TREADLE #", true, {&a, &b});
        break;
      default:
        con.input_values("", false, {&a, &b, &text});
        break;
    }
    FUZZ_CHECK(std::isfinite(a) && std::isfinite(b));
    FUZZ_CHECK(text.size() <= 255);
    con.print_items({num(a), semi, num(b), comma, text});
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t settings = data[0];
  const bool caps = settings & 1;
  FuzzFrontEnd front(data + 2, size - 2, data[1] & 15, caps);
  Screen start;
  if (settings & 2) {
    start.set_width(40);
    front.set_display_width(40);
  }
  Console con(front, suite::console_policy(), start, caps ? caps_lock_bit : 0);
  ProgramExit::Kind how = ProgramExit::ended;
  try {
    answer_questions(con, (settings >> 2) & 3, settings & 16);
  } catch (const ProgramExit& e) {
    how = e.kind;
  }
  FUZZ_CHECK(how == ProgramExit::input_closed || how == ProgramExit::interrupted);
  front.drain();

  // Nothing is written beyond the rows the screen shows.
  const Screen& s = con.screen();
  const int shown = 2 * s.width * screen_rows;
  FUZZ_CHECK(
      std::memcmp(s.memory.data() + shown, start.memory.data() + shown, memory_size - shown) == 0);
  return 0;
}
