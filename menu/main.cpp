#include "console/front/run.h"
#include "menu/volan.h"

int main(int argc, char** argv) { return volan::run_program(volan::run_volan, argc, argv); }
