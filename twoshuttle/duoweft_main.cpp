#include "suite/run.h"
#include "twoshuttle/duoweft.h"

int main(int argc, char** argv) { return volan::suite::run(volan::run_duoweft, argc, argv); }
