#include "console/front/run.h"
#include "twoshuttle/duoshow.h"

int main(int argc, char** argv) { return volan::run_program(volan::run_duoshow, argc, argv); }
