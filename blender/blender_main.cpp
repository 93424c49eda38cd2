/*
 * Starts run_blender through the suite's runner, whose result becomes the exit status.
 */
#include "blender/blender.h"
#include "suite/run.h"

int main(int argc, char** argv) {
  return volan::suite::run(volan::blender::run_blender, argc, argv);
}
