#include "analysis/trevans.h"
#include "suite/run.h"

int main(int argc, char** argv) { return volan::suite::run(volan::run_trevans, argc, argv); }
