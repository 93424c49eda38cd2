#include "suite/run.h"

#include "console/front/run.h"
#include "suite/suite.h"

namespace volan::suite {

int run(void (*program)(Console&), int argc, char** argv) {
  return run_program(program, console_policy(), argc, argv);
}

}  // namespace volan::suite
