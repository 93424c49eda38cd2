#include "console/front/run.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "console/front/handover.h"
#include "console/front/plain.h"
#include "console/front/signals.h"
#include "console/front/terminal.h"
#include "console/front/web.h"
#include "console/screen/cp437.h"
#include "os/posix.h"

namespace volan {

namespace {

// Replaces this process by the program at `path`; returns only on failure.
// The program is started by its whole path, so it finds the folder of the
// others from it where /proc does not tell.
void exec_program(const std::string& path, const Handover& h) {
  if (path.empty()) return;
  int fd = write_handover(h);
  if (fd < 0) return;
  setenv(handover_variable, std::to_string(fd).c_str(), 1);
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  execv(path.c_str(), argv);
  unsetenv(handover_variable);
  close(fd);
}

// A terminal that names no type, or the dumb one, takes no control
// sequences: it gets the plain text a pipe would.
bool terminal_takes_controls() {
  const char* term = std::getenv("TERM");
  return term && *term && std::strcmp(term, "dumb") != 0;
}

// The web front end when the server's channel is named in the environment
// (it stays there, and open, across every switch); else the terminal front
// end when standard input and output are a terminal that takes control
// sequences, otherwise the plain one; each takes over what the program
// before it left.
std::unique_ptr<RealFrontEnd> front_end_for(const Handover* handed, Printer& printer,
                                            const ProgramFolder& programs) {
  if (int channel = WebFrontEnd::channel_from_environment(); channel >= 0) {
    bool from_web = handed && !handed->terminal;
    return std::make_unique<WebFrontEnd>(channel, from_web ? handed->shown_screen() : nullptr,
                                         from_web ? handed->typed_ahead : std::string(), printer,
                                         programs);
  }
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && terminal_takes_controls()) {
    bool same_terminal = handed && handed->terminal;
    auto terminal = std::make_unique<TerminalFrontEnd>(
        STDIN_FILENO, STDOUT_FILENO,
        same_terminal && handed->saved_termios ? &handed->original : nullptr,
        same_terminal ? handed->shown_screen() : nullptr,
        same_terminal ? handed->typed_ahead : std::string(), printer, programs);
    if (same_terminal && handed->shown_cells) terminal->assume_shown(*handed->shown_cells);
    return terminal;
  }
  auto plain = std::make_unique<PlainFrontEnd>(STDIN_FILENO, STDOUT_FILENO, printer, programs);
  if (handed && !handed->terminal) plain->assume_shown(handed->screen);
  return plain;
}

// Runs part of a program's dialogue until it switches or ends.
ProgramExit run_until_exit(const std::function<void()>& part) {
  try {
    part();
  } catch (const ProgramExit& e) {
    return e;
  }
  return {ProgramExit::ended, ""};
}

int run(const std::function<void(Console&)>& program, const ConsolePolicy& policy,
        const char* argv0, const char* name) {
  // A printer command that stops early must not end the program.
  signal(SIGPIPE, SIG_IGN);
  // A signal sent during the switch to this program waited, blocked; it is
  // taken once the terminal this program was handed can be restored.
  block_signals();
  std::unique_ptr<Handover> handed = take_handover();
  Printer printer;
  ProgramFolder programs = ProgramFolder::of_this_program(argv0);
  DraftFolder drafts = DraftFolder::from_environment();
  std::unique_ptr<RealFrontEnd> front = front_end_for(handed.get(), printer, programs);
  front->keep_drafts_in(drafts);
  unblock_signals();
  if (int sig = take_ending_signal()) {
    front->leave();
    return 128 + sig;
  }

  // The screen handed over, or a new one: copied once, into the console.
  std::unique_ptr<Screen> fresh = handed ? nullptr : std::make_unique<Screen>();
  Console con(*front, policy, handed ? handed->screen : *fresh,
              handed ? handed->keyboard_status : 0);
  handed.reset();
  fresh.reset();
  ProgramExit exit{ProgramExit::ended, ""};
  // The program has finished the printer where it ended or switched. Else
  // (the input closed, Ctrl-C) it is finished here: after Ctrl-C without a
  // wait, after the input closed with a bounded one and a failure reported
  // on standard error once the terminal is back.
  std::string printer_error;
  auto finish_printer = [&] {
    if (exit.kind == ProgramExit::interrupted)
      printer.abandon();
    else if (front->printer_close(printer_error) != PrinterResult::failed)
      printer_error.clear();
  };
  // The switch to `next`: this process becomes it. Returns only when it
  // cannot: with the ending signal that came first (the suite ends here,
  // signals still held back), or with 0 when the program could not be
  // started after all, which then counts as not installed.
  auto start = [&](std::string_view next, const Screen& screen, std::uint8_t status) {
    finish_printer();
    // From here a signal waits for the next program.
    block_signals();
    if (int sig = take_ending_signal()) return sig;
    Handover h{.screen = screen, .keyboard_status = status};
    front->hand_over(h);
    exec_program(programs.path(next), h);
    unblock_signals();
    front->cannot_start(next);
    return 0;
  };
  // Started where the program chooses the next one; what did not start is
  // carried on with below, once the program has been unwound.
  std::optional<int> started;
  front->start_programs_with([&](std::string_view next, const Screen& screen, std::uint8_t status) {
    started = start(next, screen, status);
  });
  exit = run_until_exit([&] {
    program(con);
    con.end_program();
  });
  while (exit.kind == ProgramExit::switched) {
    int sig = started ? *started : start(exit.program, con.screen(), con.keyboard_status());
    started.reset();
    if (sig) {
      front->leave();
      return 128 + sig;
    }
    // It could not be started: as a program that is not installed, the
    // console's message, then the program it falls back to.
    exit = run_until_exit([&] { con.switch_program(exit.program); });
  }
  // A printer command finishes before the terminal is given back.
  finish_printer();
  front->leave();
  if (!printer_error.empty())
    std::fprintf(stderr, "%s: PRINTER NOT AVAILABLE: %s\n", name,
                 cp437_text_utf8(printer_error).c_str());
  return exit.kind == ProgramExit::interrupted ? front->interrupted_status() : 0;
}

}  // namespace

int run_program(const std::function<void(Console&)>& program, const ConsolePolicy& policy, int argc,
                char** argv) {
  // Nothing the suite opens may become its standard input, output or error.
  if (os::open_closed_standard_streams() != 0) return 1;
  const char* argv0 = argc > 0 ? argv[0] : nullptr;
  const char* name = argv0 ? argv0 : "volan";
  if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
  try {
    return run(program, policy, argv0, name);
  } catch (const OutputFailed& e) {
    std::fprintf(stderr, "%s: cannot write the screen: %s\n", name, std::strerror(e.error));
    return 1;
  }
}

}  // namespace volan
