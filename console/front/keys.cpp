#include "console/front/keys.h"

namespace volan {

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
  if (cp < 0x20) return;  // other control keys type nothing
  keys.push_back({Key::character, unicode_to_cp437(cp)});
}

void KeyDecoder::feed(std::uint8_t b, std::vector<Key>& keys) {
  switch (state_) {
    case State::escape:
      // ESC [ starts a control sequence, ESC O a function key; ESC and any
      // other byte is an Alt-key, swallowed with it.
      state_ = b == '[' ? State::csi : b == 'O' ? State::ss3 : State::ground;
      csi_.clear();
      return;
    case State::csi:
      if (b < 0x20 || b > 0x7E) {
        // Cut short (Alt-[ and then Return): what is typed counts as itself.
        state_ = State::ground;
        break;
      }
      if (b == '[' && csi_.empty()) {
        // ESC [ [ and a letter: F1 to F5 of the Linux console.
        state_ = State::ss3;
      } else if (b >= 0x40) {
        // The final byte. ESC [ 5 ~ and ESC [ 6 ~ are PageUp and PageDown.
        state_ = State::ground;
        if (b == '~' && csi_ == "5") keys.push_back({Key::page_up});
        if (b == '~' && csi_ == "6") keys.push_back({Key::page_down});
      } else if (csi_.size() < 16) {
        csi_.push_back(static_cast<char>(b));
      }
      return;
    case State::ss3:
      if (b < 0x20 || b > 0x7E) {
        state_ = State::ground;
        break;
      }
      // A modifier before the letter that ends the key (ESC O 2 P: Shift-F1).
      if (!((b >= '0' && b <= '9') || b == ';')) state_ = State::ground;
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
  state_ = State::ground;
}

}  // namespace volan
