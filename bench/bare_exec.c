/* The bare exec the switch is measured against: a program that does
   nothing but write one byte and wait to be killed. */
#include <unistd.h>

int main(void) {
  if (write(1, "x", 1) != 1) return 1;
  pause();
  return 0;
}
