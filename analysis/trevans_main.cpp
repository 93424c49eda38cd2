#include "analysis/trevans.h"
#include "console/front/run.h"

int main(int argc, char** argv) { return volan::run_program(volan::run_trevans, argc, argv); }
