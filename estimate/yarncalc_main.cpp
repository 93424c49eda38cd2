/*
 * Starts the printing estimate dialogue under the suite's common program runner.
 */
#include "estimate/yarncalc.h"
#include "suite/run.h"

int main(int argc, char** argv) {
  return volan::suite::run(volan::estimate::run_yarncalc, argc, argv);
}
