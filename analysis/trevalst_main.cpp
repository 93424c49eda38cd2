#include "analysis/trevalst.h"
#include "console/front/run.h"

int main(int argc, char** argv) { return volan::run_program(volan::run_trevalst, argc, argv); }
