#include "console/front/run.h"
#include "letterdraft/letterdr.h"

int main(int argc, char** argv) { return volan::run_program(volan::run_letterdr, argc, argv); }
