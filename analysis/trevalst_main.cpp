/*
 * Starts the printer analysis by handing run_trevalst to the suite's runner.
 */
#include "analysis/trevalst.h"
#include "suite/run.h"

int main(int argc, char** argv) { return volan::suite::run(volan::run_trevalst, argc, argv); }
