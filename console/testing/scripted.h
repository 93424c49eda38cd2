// The scripted front end: typed lines and keys given in advance, every
// frame, the cursor and the printer bytes captured, a switch or an end recorded instead
// of performed. Every program runs on it in-process in the tests, with the
// suite's console policy, and with the programs the build declares
// (add_suite_program) as the installed ones.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "console/console.h"
#include "console/front/drafts.h"
#include "console/frontend.h"

namespace volan {

using Program = std::function<void(Console&)>;

// One step of a script: a typed line (its characters, then Return; character
// 8 or 127 is Backspace) or one key.
struct ScriptStep {
  std::variant<std::string, Key> v;
  ScriptStep(const char* line) : v(std::string(line)) {}
  ScriptStep(std::string line) : v(std::move(line)) {}
  ScriptStep(Key key) : v(key) {}
};
using Script = std::vector<ScriptStep>;

// Keys for a script: key(Key::up), key('U'), function_key(1),
// mouse_press(row, column), wheel_down(row, column).
inline Key key(Key::Kind kind) { return Key{kind}; }
inline Key key(char ch) { return Key{Key::character, static_cast<std::uint8_t>(ch)}; }
inline Key function_key(int number) { return Key{.kind = Key::function, .number = number}; }
inline Key mouse_press(int row, int column, Key::Mouse button = Key::Mouse::left) {
  return Key{.kind = Key::mouse, .button = button, .row = row, .column = column};
}
inline Key wheel_up(int row, int column) { return mouse_press(row, column, Key::Mouse::wheel_up); }
inline Key wheel_down(int row, int column) {
  return mouse_press(row, column, Key::Mouse::wheel_down);
}

class ScriptedFrontEnd : public FrontEnd {
 public:
  explicit ScriptedFrontEnd(Script steps) : steps_(std::move(steps)) {}
  // Keeps the frames shown before each typed line and each key and at a
  // switch or end, not those between the keys of one line.
  void frame(const Screen& screen) override {
    if (char_ == 0) {
      frames.push_back(screen);
      frames.back().listener = nullptr;
    }
  }
  Key read_key(const Screen& screen) override;
  bool bell() override { return false; }  // lines come whole
  bool program_exists(std::string_view name) override;
  PrinterResult printer_write(std::string_view bytes, std::string& error) override;
  PrinterResult printer_close(std::string& error) override;
  bool keeps_drafts() const override { return drafts.keeps(); }
  bool keep_draft(std::string_view program, std::string_view text, std::string& error) override;
  void offer_keys(const std::vector<OfferedKey>& keys) override { offers.push_back(keys); }

  std::vector<Screen> frames;    // the screen waiting for each line or key, and at the end
  std::vector<Screen> answered;  // the screen as each typed line was ended
  std::vector<std::vector<OfferedKey>> offers;  // the keys offered, each time, in order
  std::string printer;                          // every printer byte
  // Installed: every program the build declares, but these.
  std::set<std::string> missing_programs;
  bool printer_fails = false;
  int printer_fails_from = 0;  // set: the printer takes the writes before this one (from 1)
  std::string printer_error = "PRINTER NOT READY";
  std::string printer_close_error;          // set: the printer fails with it as it is closed
  DraftFolder drafts;                       // none unless the test gives one
  std::vector<std::string> drafts_written;  // the paths of the drafts kept
  size_t lines_read = 0;                    // typed lines the program has taken
  size_t keys_read = 0;                     // scripted keys the program has taken
  bool interrupt_at_end = false;            // Ctrl-C instead of end of input after the lines

 private:
  Script steps_;
  size_t step_ = 0, char_ = 0;
  int printer_writes_ = 0;
};

struct ScriptOptions {
  Screen screen{};  // the screen the program starts on
  std::uint8_t keyboard_status = 0;
  bool printer_fails = false;
  int printer_fails_from = 0;  // set: the printer takes the writes before this one (from 1)
  std::string printer_error = "PRINTER NOT READY";  // the reason a failing printer gives
  std::string printer_close_error = {};      // set: the printer fails with it as it is closed
  std::set<std::string> missing_programs{};  // declared programs taken as not installed
  std::string drafts_folder{};               // where drafts are kept; "" keeps none
  DraftFolder::Clock drafts_clock{};         // the moment a draft is written; now by default
  const ConsolePolicy* policy = nullptr;     // the suite's by default
};

struct ScriptRun {
  ProgramExit exit{ProgramExit::ended, ""};
  Screen screen;                 // the screen when the program stopped
  std::vector<Screen> frames;    // the screen waiting for each line or key, and at the end
  std::vector<Screen> answered;  // the screen as each typed line was ended, before its Return
  std::string printer;
  std::vector<std::string> drafts;              // the paths of the drafts written, in order
  std::vector<std::vector<OfferedKey>> offers;  // the keys offered, each time, in order
  std::uint8_t keyboard_status = 0;
  size_t lines_read = 0;
  size_t keys_read = 0;  // scripted keys taken (a typed line's keys not counted)

  // The final screen's 25 rows as text (code page 437 bytes), trailing blanks dropped.
  std::vector<std::string> rows() const;
  // Rows first..last (from 1) of the final screen.
  std::vector<std::string> rows(int first, int last) const;
  bool switched_to(const std::string& name) const {
    return exit.kind == ProgramExit::switched && exit.program == name;
  }
};

// Runs a program with the given typed lines (each without its Return).
ScriptRun run_script(const Program& program, std::vector<std::string> lines = {},
                     const ScriptOptions& options = {});
// Runs a program with typed lines and keys, in order:
// run_keys(program, {"ROSE.WIF", key(Key::down), key(' '), mouse_press(5, 12), "Y"}).
ScriptRun run_keys(const Program& program, Script steps, const ScriptOptions& options = {});

// A screen's 25 rows as text.
std::vector<std::string> rows_of(const Screen& screen);

}  // namespace volan
