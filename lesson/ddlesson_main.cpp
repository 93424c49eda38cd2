/*
 * Hands the lesson to the suite's runner, whose result becomes the exit status.
 */
#include "lesson/ddlesson.h"
#include "suite/run.h"

int main(int argc, char** argv) {
  return volan::suite::run(volan::lesson::run_ddlesson, argc, argv);
}
