/*
 * Hands the fabric analysis dialogue to the suite's shared runner.
 */
#include "fabric/tarke.h"
#include "suite/run.h"

int main(int argc, char** argv) { return volan::suite::run(volan::fabric::run_tarke, argc, argv); }
