/*
 * Hands the viewer's loop and the command line to suite::run.
 */
#include "suite/run.h"
#include "twoshuttle/duoshow.h"

int main(int argc, char** argv) {
  return volan::suite::run(volan::twoshuttle::run_duoshow, argc, argv);
}
