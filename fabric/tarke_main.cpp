#include "console/front/run.h"
#include "fabric/tarke.h"

int main(int argc, char** argv) { return volan::run_program(volan::run_tarke, argc, argv); }
