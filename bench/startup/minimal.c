/* The least a program can do for the worked run: read the seven lines and write the
   same 295 bytes. Built with the compiler's defaults, it is the yardstick for the
   program's start-up and end. */
#include <stdio.h>

static const char DIALOGUE[] =
    "Podaj wspolrzedna X punktu A \r\n"
    "Podaj wspolrzedna Y punktu A \r\n"
    "\r\n"
    "Podaj wspolrzedna X punktu B \r\n"
    "Podaj wspolrzedna Y punktu B \r\n"
    "\r\n"
    "Podaj pomierzony kat a \r\n"
    "Podaj pomierzony kat b \r\n"
    "\r\n"
    "\r\n"
    "\r\n"
    "Wspolrzedne szukanego punktu P:\r\n"
    "X = 4884.832m\r\n"
    "Y = 5373.661m\r\n"
    "\r\n\r\n\r\n\r\n\r\n"
    "*Nacisnij Enter, aby wyjsc z programu*";

int main(void) {
  char line[128];
  int lines = 0;
  while (lines < 7 && fgets(line, sizeof line, stdin) != NULL) ++lines;
  fwrite(DIALOGUE, 1, sizeof DIALOGUE - 1, stdout);
  return 0;
}
