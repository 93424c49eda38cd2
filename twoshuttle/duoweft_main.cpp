#include "console/front/run.h"
#include "twoshuttle/duoweft.h"

int main(int argc, char** argv) { return volan::run_program(volan::run_duoweft, argc, argv); }
