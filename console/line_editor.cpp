// Questions and typed lines: the prompt, the line typed and edited on the
// screen itself (drawn once the keys typed ahead are read), and its fields going to the program's
// variables; and single keys, for a program that acts on each key as it comes.
#include <algorithm>

#include "console/console.h"
#include "console/either_screen.h"
#include "console/frontend.h"
#include "console/screen/format.h"

namespace volan {

void Console::input_values(std::string_view prompt, bool question_mark,
                           std::initializer_list<Target> targets) {
  std::vector<FieldKind> kinds;
  for (const Target& t : targets)
    kinds.push_back(std::holds_alternative<float*>(t.v) ? FieldKind::number : FieldKind::text);
  flush_printer();  // a printer message comes before the question, not inside it
  for (;;) {
    std::string shown(prompt);
    if (question_mark) shown += "? ";
    emit_screen({Text{shown}, semi});
    std::optional<std::string> line = read_line();
    if (!line) continue;  // too long: refused, and the question asked again
    Fields fields = parse_fields(*line, kinds);
    if (fields.message.empty()) {
      size_t i = 0;
      for (const Target& t : targets) {
        if (auto* f = std::get_if<float*>(&t.v))
          **f = std::get<float>(fields.values[i]);
        else
          *std::get<std::string*>(t.v) = std::get<std::string>(fields.values[i]);
        ++i;
      }
      return;
    }
    show_line(fields.message);
  }
}

// One typed line, edited on the screen itself: characters echo at the cursor,
// Backspace erases the last one, Return ends the line. Nothing typed is cut
// in silence: at a terminal a key past the longest line rings the bell and
// is not taken; a longer line that came whole is refused with a message
// (nullopt), so that the question is asked again.
std::optional<std::string> Console::read_line() {
  constexpr size_t longest_line = 255;
  bool was_shown = on_current([](auto& s) { return s.cursor_shown; });
  on_current([](auto& s) { s.cursor_shown = true; });
  std::string typed;
  bool too_long = false;
  flush_printer();
  auto leave = [&] {
    on_current([&](auto& s) { s.cursor_shown = was_shown; });
    show_frame();
  };
  for (;;) {
    if (!front_.keys_waiting()) show_frame();
    Key key = on_current([&](const auto& s) { return front_.read_key(s); });
    switch (key.kind) {
      case Key::character: {
        if (typed.size() >= longest_line) {
          too_long = too_long || !front_.bell();
          break;
        }
        std::uint8_t ch = key.ch;
        if ((keyboard_status_ & caps_lock_bit) && ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
        on_current([&](auto& s) { s.put(ch); });
        typed.push_back(static_cast<char>(ch));
        break;
      }
      case Key::backspace:
        if (typed.empty()) break;
        typed.pop_back();
        on_current([](auto& s) {
          s.back();
          s.erase(either::row(s), either::column(s));
        });
        break;
      case Key::enter:
        on_current([&](auto& s) {
          s.newline();
          s.cursor_shown = was_shown;
          front_.line_done(s, typed);
        });
        if (too_long) {
          show_line("A LINE HOLDS AT MOST " + std::to_string(longest_line) + " CHARACTERS");
          return std::nullopt;
        }
        return typed;
      case Key::resize:
        // The line goes on at the new size, the screen kept as far as it reaches.
        if (cells_current_) cells_->resize(front_.window_size(), true);
        break;
      case Key::ctrl_d:
        if (!typed.empty()) break;
        [[fallthrough]];
      case Key::end_of_input:
        leave();
        throw ProgramExit{ProgramExit::input_closed, ""};
      case Key::interrupt:
        leave();
        throw ProgramExit{ProgramExit::interrupted, ""};
      default:  // Ctrl-Z, paging, and keys that type nothing in a line
        break;
    }
  }
}

// Waits for Return, whatever is typed before it.
void Console::wait_for_return() {
  while (!read_line()) {
  }
}

// A key as the program gets it: a closed input (or Ctrl-D) and Ctrl-C
// unwind the program, Caps Lock makes capitals, and a resize gives the cell
// screen the window's new size; nullopt for Ctrl-Z, which is the front end's.
std::optional<Key> Console::program_key(Key key) {
  switch (key.kind) {
    case Key::suspend:
      return std::nullopt;
    case Key::ctrl_d:
    case Key::end_of_input:
      show_frame();
      throw ProgramExit{ProgramExit::input_closed, ""};
    case Key::interrupt:
      show_frame();
      throw ProgramExit{ProgramExit::interrupted, ""};
    case Key::character:
      if ((keyboard_status_ & caps_lock_bit) && key.ch >= 'a' && key.ch <= 'z') key.ch -= 'a' - 'A';
      return key;
    case Key::resize:
      if (!cells_current_) return std::nullopt;  // the text screen's size never changes
      cells_->resize(front_.window_size());
      return key;
    default:
      return key;
  }
}

Key Console::read_key() {
  flush_printer();
  for (;;) {
    show_frame();
    Key key = on_current([&](const auto& s) { return front_.read_program_key(s); });
    if (std::optional<Key> k = program_key(key)) return *k;
  }
}

std::optional<Key> Console::read_key_for(std::chrono::milliseconds wait) {
  flush_printer();
  auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    show_frame();
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    std::optional<Key> key = on_current([&](const auto& s) {
      return front_.read_program_key_for(s, std::max(left, std::chrono::milliseconds(0)));
    });
    if (!key) return std::nullopt;
    if (std::optional<Key> k = program_key(*key)) return k;
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
  }
}

}  // namespace volan
