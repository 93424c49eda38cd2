/*
 * Hands the designer to the suite's runner, whose result becomes the exit status.
 */
#include "suite/run.h"
#include "twoshuttle/duoweft.h"

int main(int argc, char** argv) {
  return volan::suite::run(volan::twoshuttle::run_duoweft, argc, argv);
}
