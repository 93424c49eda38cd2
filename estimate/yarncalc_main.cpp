#include "console/front/run.h"
#include "estimate/yarncalc.h"

int main(int argc, char** argv) { return volan::run_program(volan::run_yarncalc, argc, argv); }
