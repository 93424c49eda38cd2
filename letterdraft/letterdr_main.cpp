#include "letterdraft/letterdr.h"
#include "suite/run.h"

int main(int argc, char** argv) {
  return volan::suite::run(volan::letterdraft::run_letterdr, argc, argv);
}
