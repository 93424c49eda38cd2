/*
 * Runs a program on a console over standard input and output, returning 130 when it ends by an
 * interrupt and 0 for other endings.
 */
#include "console/run.h"

#include <unistd.h>

#include <cstdio>

#include "console/plain.h"

namespace volan {

int run_program(const std::function<void(Console&)>& program, int, char**) {
  PlainFrontEnd front(STDIN_FILENO, STDOUT_FILENO);
  Console con(front, Screen{}, 0);
  try {
    program(con);
    con.end_program();
  } catch (const ProgramExit& e) {
    if (e.kind == ProgramExit::interrupted) return 130;
  }
  return 0;
}

}  // namespace volan
