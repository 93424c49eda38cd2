#include "console/run.h"
#include "drawdown/dalwick.h"

int main(int argc, char** argv) { return volan::run_program(volan::run_dalwick, argc, argv); }
