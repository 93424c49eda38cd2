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
#include "console/screen/cp437.h"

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

int run_program(const std::function<void(Console&)>& program, const ConsolePolicy& policy, int argc,
                char** argv) {
  // A printer command that stops early must not end the program.
  signal(SIGPIPE, SIG_IGN);
  std::optional<Handover> handed = take_handover();
  Printer printer;
  ProgramFolder programs = ProgramFolder::of_this_program();
  std::unique_ptr<RealFrontEnd> front = front_end_for(handed, printer, programs);

  Console con(*front, policy, handed ? handed->screen : Screen{},
              handed ? handed->keyboard_status : 0);
  ProgramExit exit{ProgramExit::ended, ""};
  try {
    program(con);
    con.end_program();
  } catch (const ProgramExit& e) {
    exit = e;
  }
  // The program has finished the printer where it ended or switched. Else
  // (the input closed, Ctrl-C) it is finished here: after Ctrl-C without a
  // wait, after the input closed with a bounded one and a failure reported
  // on standard error once the terminal is back.
  std::string printer_error;
  if (exit.kind == ProgramExit::interrupted)
    printer.abandon();
  else if (printer.close(printer_error, [&] { return front->stop_requested(); }) !=
           PrinterResult::failed)
    printer_error.clear();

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
  if (!printer_error.empty())
    std::fprintf(stderr, "%s: PRINTER NOT AVAILABLE: %s\n", argc > 0 ? argv[0] : "volan",
                 cp437_text_utf8(printer_error).c_str());
  return exit.kind == ProgramExit::interrupted ? front->interrupted_status() : 0;
}

}  // namespace volan
