/*
 * Hands the analysis and the command line to the suite's runner.
 */
#include "analysis/trevans.h"
#include "suite/run.h"

int main(int argc, char** argv) {
  return volan::suite::run(volan::analysis::run_trevans, argc, argv);
}
