/* The bare programs the switch is measured against. With no argument: write
   one byte and wait to be killed. With "line": write one line and wait.
   With "wait PATH": write a prompt, read up to the end of a line (a Return),
   then exec PATH with "line", as a switch starts the next program. */
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "line") == 0) {
    static const char line[] = "THE NEXT PROGRAM'S ONE LINE\r\n";
    if (write(1, line, sizeof line - 1) != (ssize_t)(sizeof line - 1)) return 1;
  } else if (argc > 2 && strcmp(argv[1], "wait") == 0) {
    char c = 0;
    if (write(1, "?", 1) != 1) return 1;
    while (c != '\r' && c != '\n')
      if (read(0, &c, 1) != 1) return 1;
    char* next[] = {argv[2], "line", NULL};
    execv(argv[2], next);
    return 1;
  } else if (write(1, "x", 1) != 1) {
    return 1;
  }
  pause();
  return 0;
}
