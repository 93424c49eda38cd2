// The scripted front end: typed lines and keys given in advance, every
// frame, the cursor and the printer bytes captured, a switch or an end recorded instead
// of performed. Every program runs on it in-process in the tests, with the
// suite's console policy, and with the programs the build declares
// (add_suite_program) as the installed ones.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "console/console.h"
#include "console/front/drafts.h"
#include "console/frontend.h"

namespace volan {

using Program = std::function<void(Console&)>;

// The window takes a new size (a resize step): a program on the cell screen
// gets Key::resize, the cell screen at the new size; on the colour text
// screen nothing happens.
struct WindowSize {
  CellSize size;
};
// No key comes within a wait (Console::read_key_for gives nullopt); a
// program that waits without a bound passes over it.
struct NoKey {};
// Something that happens outside the program between two keys (another
// window saves a file the program has open): done when the script reaches
// it, taking no key and keeping no frame.
struct Meanwhile {
  std::function<void()> happens;
};

// One step of a script: a typed line (its characters, then Return; character
// 8 or 127 is Backspace), one key, a resize, a wait with no key, or
// something happening meanwhile.
struct ScriptStep {
  std::variant<std::string, Key, WindowSize, NoKey, Meanwhile> v;
  ScriptStep(const char* line) : v(std::string(line)) {}
  ScriptStep(std::string line) : v(std::move(line)) {}
  ScriptStep(Key key) : v(key) {}
  ScriptStep(WindowSize size) : v(size) {}
  ScriptStep(NoKey none) : v(none) {}
  ScriptStep(Meanwhile event) : v(std::move(event)) {}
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
// resize_to(160, 50): the window is now 160 columns by 50 rows.
inline WindowSize resize_to(int columns, int rows) { return {{columns, rows}}; }
inline NoKey no_key() { return {}; }

class ScriptedFrontEnd : public FrontEnd {
 public:
  explicit ScriptedFrontEnd(Script steps) : steps_(std::move(steps)) {}
  // Keeps the frames shown before each typed line and each key and at a
  // switch or end, not those between the keys of one line.
  void frame(const Screen& screen) override {
    if (char_ == 0) {
      frames.push_back(screen);
      frames.back().listener = nullptr;
      on_cells.push_back(false);
    }
  }
  void frame(const CellScreen& cells) override {
    if (char_ == 0) {
      cell_frames.push_back(cells);
      cell_frames.back().listener = nullptr;
      on_cells.push_back(true);
    }
  }
  void before_switch(const Screen& screen) override { frame(screen); }
  void before_switch(const CellScreen& cells) override { frame(cells); }
  Key read_key(const Screen& screen) override;
  Key read_key(const CellScreen& cells) override;
  Key read_program_key(const Screen& screen) override { return read_key(screen); }
  Key read_program_key(const CellScreen& cells) override { return read_key(cells); }
  std::optional<Key> read_program_key_for(const Screen& screen, std::chrono::milliseconds) override;
  std::optional<Key> read_program_key_for(const CellScreen& cells,
                                          std::chrono::milliseconds) override;
  void line_done(const Screen&, std::string_view) override {}
  void line_done(const CellScreen&, std::string_view) override {}
  CellSize window_size() override { return window; }
  ColourDepth colour_depth() const override { return depth; }
  bool bell() override {  // lines come whole: a line too long is refused, not cut
    ++bells;
    return false;
  }
  bool program_exists(std::string_view name) override;
  PrinterResult printer_write(std::string_view bytes, std::string& error) override;
  PrinterResult printer_close(std::string& error) override;
  bool keeps_drafts() const override { return drafts.keeps(); }
  bool keep_draft(std::string_view program, std::string_view text, std::string& error) override;
  void offer_keys(const std::vector<OfferedKey>& keys) override { offers.push_back(keys); }

  std::vector<Screen> frames;    // the screen waiting for each line or key, and at the end
  std::vector<Screen> answered;  // the screen as each typed line was ended
  // The same of the cell screen, while it is current.
  std::vector<CellScreen> cell_frames;
  std::vector<CellScreen> cells_answered;
  std::vector<bool> on_cells;       // each frame in turn, of either screen: on the cell screen
  CellSize window = min_cell_size;  // the window's size, as a resize step sets it
  ColourDepth depth = ColourDepth::direct;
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
  int bells = 0;                            // the bell rung
  bool interrupt_at_end = false;            // Ctrl-C instead of end of input after the lines

 private:
  std::optional<Key> next(bool cells, bool timed);
  Script steps_;
  size_t step_ = 0, char_ = 0;
  int printer_writes_ = 0;
};

struct ScriptOptions {
  Screen screen{};                                 // the screen the program starts on
  CellSize window = min_cell_size;                 // the window the cell screen takes
  ColourDepth colour_depth = ColourDepth::direct;  // the colours it is shown in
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
  // The cell screen when the program stopped, if it was current then; the
  // cell screen waiting for each line or key and at the end while it was
  // current, and as each typed line on it was ended.
  std::optional<CellScreen> cells;
  std::vector<CellScreen> cell_frames;
  std::vector<CellScreen> cells_answered;
  // Each frame in turn, of either screen: whether it is a cell screen's.
  std::vector<bool> on_cells;
  // The screen waiting for step n (from 0) of either kind, a cell screen
  // folded into the colour text memory; how many there are.
  Screen step_frame(size_t n) const;
  size_t steps_framed() const { return on_cells.size(); }
  std::string printer;
  std::vector<std::string> drafts;              // the paths of the drafts written, in order
  std::vector<std::vector<OfferedKey>> offers;  // the keys offered, each time, in order
  std::uint8_t keyboard_status = 0;
  size_t lines_read = 0;
  size_t keys_read = 0;  // scripted keys taken (a typed line's keys not counted)
  int bells = 0;         // the bell rung

  // The final screen's 25 rows as text (code page 437 bytes), trailing blanks dropped.
  std::vector<std::string> rows() const;
  // Rows first..last (from 1) of the final screen.
  std::vector<std::string> rows(int first, int last) const;
  // The final cell screen's rows as text (code page 437 bytes), trailing
  // blanks dropped; none when the program stopped on the colour text screen.
  std::vector<std::string> cell_rows() const;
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
// A cell screen's rows as text.
std::vector<std::string> rows_of(const CellScreen& cells);
// Row r (from 0) of a cell screen: each cell's foreground, or background.
std::vector<Rgb> foregrounds(const CellScreen& cells, int r);
std::vector<Rgb> backgrounds(const CellScreen& cells, int r);

}  // namespace volan
