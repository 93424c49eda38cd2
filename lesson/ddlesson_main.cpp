#include "console/front/run.h"
#include "lesson/ddlesson.h"

int main(int argc, char** argv) { return volan::run_program(volan::run_ddlesson, argc, argv); }
