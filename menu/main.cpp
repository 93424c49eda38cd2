#include "menu/volan.h"
#include "suite/run.h"

int main(int argc, char** argv) { return volan::suite::run(volan::menu::run_volan, argc, argv); }
