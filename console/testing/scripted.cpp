/*
 * Plays prepared lines to a console program as single key presses and gathers what the program
 * shows and prints. run_script sets up the front end and console, runs the program to its end or
 * its ProgramExit, then moves the recordings into the result.
 */
#include "console/testing/scripted.h"

namespace volan {

Key ScriptedFrontEnd::read_key(const Screen& screen) {
  if (line_ >= lines_.size()) return {interrupt_at_end ? Key::interrupt : Key::end_of_input};
  const std::string& line = lines_[line_];
  if (char_ < line.size()) {
    auto ch = static_cast<std::uint8_t>(line[char_++]);
    if (ch == 8 || ch == 127) return {Key::backspace};
    return {Key::character, ch};
  }
  // The screen is copied before Enter is returned, so it shows the finished answer before the
  // program reacts to it.
  answered.push_back(screen);
  answered.back().listener = nullptr;
  ++line_;
  char_ = 0;
  ++lines_read;
  return {Key::enter};
}

bool ScriptedFrontEnd::program_exists(std::string_view name) {
  return !missing_programs.count(std::string(name));
}

bool ScriptedFrontEnd::printer_write(std::string_view bytes, std::string& error) {
  if (printer_fails) {
    error = "PRINTER NOT READY";
    return false;
  }
  printer.append(bytes);
  return true;
}

std::vector<std::string> rows_of(const Screen& screen) {
  std::vector<std::string> rows;
  for (int r = 0; r < screen_rows; ++r) rows.push_back(screen.row_text(r));
  return rows;
}

std::vector<std::string> ScriptRun::rows() const { return rows_of(screen); }

// Rows count from 1 and both ends are included: rows(1, 3) takes indexes 0 to 2. Neither bound is
// checked.
std::vector<std::string> ScriptRun::rows(int first, int last) const {
  auto all = rows();
  return std::vector<std::string>(all.begin() + (first - 1), all.begin() + last);
}

ScriptRun run_script(const Program& program, std::vector<std::string> lines,
                     const ScriptOptions& options) {
  ScriptedFrontEnd front(std::move(lines));
  front.printer_fails = options.printer_fails;
  front.missing_programs = options.missing_programs;
  Console console(front, options.screen, options.keyboard_status);
  ScriptRun run;
  try {
    program(console);
  } catch (const ProgramExit& e) {
    run.exit = e;
  }
  // Short output may still be waiting in the buffer. This must come before the screen is copied,
  // since a failed write puts a message there, and before the printer bytes are moved out.
  console.flush_printer();
  run.screen = console.screen();
  run.screen.listener = nullptr;
  run.frames = std::move(front.frames);
  run.answered = std::move(front.answered);
  run.printer = std::move(front.printer);
  run.keyboard_status = console.keyboard_status();
  run.lines_read = front.lines_read;
  return run;
}

}  // namespace volan
