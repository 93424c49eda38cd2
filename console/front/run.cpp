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
#include "console/front/terminal.h"

namespace volan {

namespace {

// Replaces this process by the named program; returns only on failure.
void exec_program(const std::string& path, const std::string& name, const Handover& h) {
  if (path.empty()) return;
  int fd = write_handover(h);
  if (fd < 0) return;
  setenv(handover_variable, std::to_string(fd).c_str(), 1);
  char* argv[] = {const_cast<char*>(name.c_str()), nullptr};
  execv(path.c_str(), argv);
  unsetenv(handover_variable);
  close(fd);
}

// The terminal front end when standard input and output are a terminal,
// otherwise the plain one; each takes over what the program before it left.
std::unique_ptr<RealFrontEnd> front_end_for(const std::optional<Handover>& handed, Printer& printer,
                                            const ProgramFolder& programs) {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    bool same_terminal = handed && handed->terminal;
    return std::make_unique<TerminalFrontEnd>(
        STDIN_FILENO, STDOUT_FILENO,
        same_terminal && handed->saved_termios ? &handed->original : nullptr,
        same_terminal && handed->shown_valid ? &handed->shown : nullptr, printer, programs);
  }
  auto plain = std::make_unique<PlainFrontEnd>(STDIN_FILENO, STDOUT_FILENO, printer, programs);
  if (handed && !handed->terminal) plain->assume_shown(handed->screen);
  return plain;
}

}  // namespace

int run_program(const std::function<void(Console&)>& program, const ConsolePolicy& policy, int,
                char**) {
  // A printer command that stops early must not end the program.
  signal(SIGPIPE, SIG_IGN);
  std::optional<Handover> handed = take_handover();
  Printer printer;
  ProgramFolder programs = ProgramFolder::of_this_program();
  DraftFolder drafts = DraftFolder::from_environment();
  std::unique_ptr<RealFrontEnd> front = front_end_for(handed, printer, programs);
  front->keep_drafts_in(drafts);

  Console con(*front, policy, handed ? handed->screen : Screen{},
              handed ? handed->keyboard_status : 0);
  ProgramExit exit{ProgramExit::ended, ""};
  try {
    program(con);
    con.end_program();
  } catch (const ProgramExit& e) {
    exit = e;
  }
  // A printer command finishes before the terminal is handed on or given back.
  printer.close();

  if (exit.kind == ProgramExit::switched) {
    Handover h;
    h.screen = con.screen();
    h.keyboard_status = con.keyboard_status();
    front->hand_over(h);
    exec_program(programs.path(exit.program), exit.program, h);
    int why = errno;  // before leaving the terminal can change it
    front->leave();
    std::fprintf(stderr, "cannot start %s: %s\n", exit.program.c_str(), std::strerror(why));
    return 1;
  }
  front->leave();
  return exit.kind == ProgramExit::interrupted ? front->interrupted_status() : 0;
}

}  // namespace volan
