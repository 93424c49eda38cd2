#include "console/front/keys.h"

#include <optional>

#include "console/screen/screen.h"

namespace volan {

namespace {

// The numbers of a parameter string "1;5" (an empty one is 0), or none when
// it holds anything else (a private marker, an intermediate byte).
std::optional<std::vector<int>> parameters(const std::string& s) {
  std::vector<int> numbers{0};
  for (char c : s) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9') {
      if (numbers.back() < 100000) numbers.back() = numbers.back() * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  return numbers;
}

// The key a letter ends: after ESC O (SS3) or ESC [ (CSI), with or without
// a modifier, which is not told apart (Ctrl-Right is Right).
std::optional<Key> letter_key(std::uint8_t letter) {
  switch (letter) {
    case 'A':
    case 'a':  // rxvt's Shift-Up
      return Key{Key::up};
    case 'B':
    case 'b':
      return Key{Key::down};
    case 'C':
    case 'c':
      return Key{Key::right};
    case 'D':
    case 'd':
      return Key{Key::left};
    case 'H':
      return Key{Key::home};
    case 'F':
      return Key{Key::end};
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return Key{Key::function, 0, letter - 'P' + 1};
    default:
      return std::nullopt;
  }
}

// ESC [ n ~ of the VT220, xterm, rxvt and the Linux console.
std::optional<Key> tilde_key(int n) {
  switch (n) {
    case 1:
    case 7:  // rxvt
      return Key{Key::home};
    case 2:
      return Key{Key::insert};
    case 3:
      return Key{Key::del};
    case 4:
    case 8:  // rxvt
      return Key{Key::end};
    case 5:
      return Key{Key::page_up};
    case 6:
      return Key{Key::page_down};
    default:
      break;
  }
  // F1 to F5 are 11 to 15 (rxvt, the VT220's numbering), F6 to F10 17 to 21.
  if (n >= 11 && n <= 15) return Key{Key::function, 0, n - 10};
  if (n >= 17 && n <= 21) return Key{Key::function, 0, n - 11};
  return std::nullopt;
}

}  // namespace

void KeyDecoder::character(char32_t cp, std::vector<Key>& keys) {
  bool was_cr = after_cr_;
  after_cr_ = false;
  switch (cp) {
    case '\r':
      after_cr_ = true;
      keys.push_back({Key::enter});
      return;
    case '\n':
      if (!was_cr) keys.push_back({Key::enter});  // CR LF is one Return
      return;
    case 0x7F:
    case 0x08:
      keys.push_back({Key::backspace});
      return;
    case '\t':
      keys.push_back({Key::tab});
      return;
    case 0x03:
      keys.push_back({Key::interrupt});
      return;
    case 0x04:
      keys.push_back({Key::ctrl_d});
      return;
    case 0x1A:
      keys.push_back({Key::suspend});
      return;
    default:
      break;
  }
  if (cp < 0x20) return;  // other control keys are no key
  keys.push_back({Key::character, unicode_to_cp437(cp)});
}

// A mouse report: the buttons' code (0 to 2 a press of the left, middle or
// right button, plus 4, 8, 16 for Shift, Alt and Ctrl, plus 32 for a move,
// 64 and 0 or 1 for the wheel turned up or down) and the terminal cell.
// Releases, moves and other buttons are no key.
void KeyDecoder::mouse(int buttons, int x, int y, bool press, std::vector<Key>& keys) const {
  if (!press || (buttons & (32 | 128))) return;
  static constexpr Key::Mouse pressed[] = {Key::Mouse::left, Key::Mouse::middle, Key::Mouse::right,
                                           Key::Mouse::none};
  static constexpr Key::Mouse wheel[] = {Key::Mouse::wheel_up, Key::Mouse::wheel_down,
                                         Key::Mouse::none, Key::Mouse::none};
  Key::Mouse button = (buttons & 64) ? wheel[buttons & 3] : pressed[buttons & 3];
  if (button == Key::Mouse::none) return;
  int column = width_ == 40 ? (x + 1) / 2 : x;
  if (y < 1 || y > rows_ || column < 1 || column > width_) return;
  keys.push_back({.kind = Key::mouse, .button = button, .row = y, .column = column});
}

void KeyDecoder::control_sequence(std::uint8_t final, std::vector<Key>& keys) {
  if (!csi_.empty() && csi_[0] == '<') {
    // SGR mouse: ESC [ < b ; x ; y M for a press, m for a release.
    auto p = parameters(csi_.substr(1));
    if (p && p->size() == 3 && (final == 'M' || final == 'm'))
      mouse((*p)[0], (*p)[1], (*p)[2], final == 'M', keys);
    return;
  }
  if (final == 'M' && csi_.empty()) {
    // X10 mouse: ESC [ M and three bytes, each 32 more than its number.
    state_ = State::x10_mouse;
    x10_count_ = 0;
    return;
  }
  auto p = parameters(csi_);
  if (!p) return;  // a private sequence, a terminal's answer: no key
  std::optional<Key> key;
  if (final == '~')
    key = tilde_key((*p)[0]);
  else if (final == 'Z')
    key = Key{Key::back_tab};
  else
    key = letter_key(final);
  if (key) keys.push_back(*key);
}

void KeyDecoder::feed(std::uint8_t b, std::vector<Key>& keys) {
  switch (state_) {
    case State::escape:
      // ESC [ starts a control sequence, ESC O a cursor or function key;
      // a second ESC makes the first one the Escape key; ESC and a control
      // key are both keys; ESC and any other byte is an Alt-key, swallowed
      // with it.
      csi_.clear();
      if (b == '[') {
        state_ = State::csi;
        return;
      }
      if (b == 'O') {
        state_ = State::ss3;
        return;
      }
      if (b == 0x1B) {
        keys.push_back({Key::escape});
        return;
      }
      state_ = State::ground;
      if (b < 0x20) {
        keys.push_back({Key::escape});
        break;
      }
      return;
    case State::csi:
      if (b < 0x20 || b > 0x7E) {
        // Cut short (Alt-[ and then Return): what is typed counts as itself.
        state_ = State::ground;
        break;
      }
      if (b == '[' && csi_.empty()) {
        // ESC [ [ and a letter: F1 to F5 of the Linux console.
        state_ = State::linux_function;
      } else if (b >= 0x40) {
        state_ = State::ground;
        control_sequence(b, keys);
      } else if (csi_.size() < 24) {
        csi_.push_back(static_cast<char>(b));
      }
      return;
    case State::ss3:
      if (b < 0x20 || b > 0x7E) {
        state_ = State::ground;
        break;
      }
      // A modifier before the letter that ends the key (ESC O 2 P: Shift-F1).
      if ((b >= '0' && b <= '9') || b == ';') return;
      state_ = State::ground;
      if (b == 'M') {
        keys.push_back({Key::enter});  // Enter on the keypad
      } else if (auto key = letter_key(b); key && b >= 'A' && b <= 'Z') {
        keys.push_back(*key);
      }
      return;
    case State::linux_function:
      if (b < 0x20 || b > 0x7E) {
        state_ = State::ground;
        break;
      }
      state_ = State::ground;
      if (b >= 'A' && b <= 'E') keys.push_back({Key::function, 0, b - 'A' + 1});
      return;
    case State::x10_mouse:
      if (b < 0x20) {
        state_ = State::ground;
        break;
      }
      x10_[x10_count_++] = b;
      if (x10_count_ == 3) {
        state_ = State::ground;
        int buttons = x10_[0] - 32;
        mouse(buttons, x10_[1] - 32, x10_[2] - 32, (buttons & 3) != 3 || (buttons & 64), keys);
      }
      return;
    case State::ground:
      break;
  }
  if (b == 0x1B && !utf8_.in_sequence()) {
    state_ = State::escape;
    after_cr_ = false;
    return;
  }
  std::u32string cps;
  utf8_.feed(b, cps);
  for (char32_t cp : cps) {
    if (cp == 0x1B) {
      state_ = State::escape;
      after_cr_ = false;
      continue;
    }
    character(cp, keys);
  }
}

void KeyDecoder::timeout(std::vector<Key>& keys) {
  if (utf8_.in_sequence()) {
    utf8_ = Utf8Decoder{};
    keys.push_back({Key::character, '?'});
  }
  if (state_ == State::escape) keys.push_back({Key::escape});
  state_ = State::ground;
}

}  // namespace volan
