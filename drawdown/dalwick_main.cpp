/*
 * Runs run_dalwick under the suite's runner, whose result becomes the exit status.
 */
#include "drawdown/dalwick.h"
#include "suite/run.h"

int main(int argc, char** argv) {
  return volan::suite::run(volan::drawdown::run_dalwick, argc, argv);
}
