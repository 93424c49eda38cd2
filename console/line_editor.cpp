// Questions and typed lines: the prompt, the line typed and edited on the
// screen itself, and its fields going to the program's variables; and single
// keys, for a program that acts on each key as it comes.
#include "console/console.h"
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
  bool was_shown = screen_.cursor_shown;
  screen_.cursor_shown = true;
  std::string typed;
  bool too_long = false;
  flush_printer();
  for (;;) {
    front_.frame(screen_);
    Key key = front_.read_key(screen_);
    switch (key.kind) {
      case Key::character: {
        if (typed.size() >= longest_line) {
          too_long = too_long || !front_.bell();
          break;
        }
        std::uint8_t ch = key.ch;
        if ((keyboard_status_ & caps_lock_bit) && ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
        screen_.put(ch);
        typed.push_back(static_cast<char>(ch));
        break;
      }
      case Key::backspace:
        if (typed.empty()) break;
        typed.pop_back();
        screen_.back();
        screen_.erase(screen_.row, screen_.column);
        break;
      case Key::enter:
        screen_.newline();
        screen_.cursor_shown = was_shown;
        front_.line_done(screen_, typed);
        if (too_long) {
          show_line("A LINE HOLDS AT MOST " + std::to_string(longest_line) + " CHARACTERS");
          return std::nullopt;
        }
        return typed;
      case Key::ctrl_d:
        if (!typed.empty()) break;
        [[fallthrough]];
      case Key::end_of_input:
        screen_.cursor_shown = was_shown;
        front_.frame(screen_);
        throw ProgramExit{ProgramExit::input_closed, ""};
      case Key::interrupt:
        screen_.cursor_shown = was_shown;
        front_.frame(screen_);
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

Key Console::read_key() {
  flush_printer();
  for (;;) {
    front_.frame(screen_);
    Key key = front_.read_program_key(screen_);
    switch (key.kind) {
      case Key::suspend:
        continue;
      case Key::ctrl_d:
      case Key::end_of_input:
        front_.frame(screen_);
        throw ProgramExit{ProgramExit::input_closed, ""};
      case Key::interrupt:
        front_.frame(screen_);
        throw ProgramExit{ProgramExit::interrupted, ""};
      case Key::character:
        if ((keyboard_status_ & caps_lock_bit) && key.ch >= 'a' && key.ch <= 'z')
          key.ch -= 'a' - 'A';
        return key;
      default:
        return key;
    }
  }
}

}  // namespace volan
