#include "console/front/run.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "console/front/handover.h"
#include "console/front/plain.h"
#include "console/front/programs.h"
#include "console/front/terminal.h"

namespace volan {

namespace {

// Replaces this process by the named program; returns only on failure.
void exec_program(const std::string& name, const Handover& h) {
  std::string path = program_path(name);
  if (path.empty()) return;
  int fd = write_handover(h);
  if (fd < 0) return;
  setenv(handover_variable, std::to_string(fd).c_str(), 1);
  char* argv[] = {const_cast<char*>(name.c_str()), nullptr};
  execv(path.c_str(), argv);
  unsetenv(handover_variable);
  close(fd);
}

}  // namespace

int run_program(const std::function<void(Console&)>& program, int, char**) {
  // A printer command that stops early must not end the program.
  signal(SIGPIPE, SIG_IGN);
  std::optional<Handover> handed = take_handover();
  bool terminal = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);

  Screen start = handed ? handed->screen : Screen{};
  std::uint8_t keyboard = handed ? handed->keyboard_status : 0;
  std::unique_ptr<TerminalFrontEnd> tty;
  std::unique_ptr<PlainFrontEnd> plain;
  FrontEnd* front;
  if (terminal) {
    bool same_terminal = handed && handed->terminal;
    tty = std::make_unique<TerminalFrontEnd>(
        STDIN_FILENO, STDOUT_FILENO,
        same_terminal && handed->saved_termios ? &handed->original : nullptr,
        same_terminal && handed->shown_valid ? &handed->shown : nullptr);
    front = tty.get();
  } else {
    plain = std::make_unique<PlainFrontEnd>(STDIN_FILENO, STDOUT_FILENO);
    if (handed && !handed->terminal) plain->assume_shown(handed->screen);
    front = plain.get();
  }

  Console con(*front, start, keyboard);
  ProgramExit exit{ProgramExit::ended, ""};
  try {
    program(con);
    con.end_program();
  } catch (const ProgramExit& e) {
    exit = e;
  }

  switch (exit.kind) {
    case ProgramExit::switched: {
      Handover h;
      h.screen = con.screen();
      h.keyboard_status = con.keyboard_status();
      h.terminal = terminal;
      if (tty) {
        tty->hand_over();
        h.saved_termios = tty->has_original();
        h.original = tty->original();
        if (const Screen* shown = tty->shown()) {
          h.shown = *shown;
          h.shown_valid = true;
        }
      }
      plain.reset();  // finishes the printer
      exec_program(exit.program, h);
      if (tty) tty->restore();
      std::fprintf(stderr, "cannot start %s: %s\n", exit.program.c_str(), std::strerror(errno));
      return 1;
    }
    case ProgramExit::interrupted:
      return tty ? tty->exit_status() : 130;
    case ProgramExit::ended:
    case ProgramExit::input_closed:
      return 0;
  }
  return 0;
}

}  // namespace volan
