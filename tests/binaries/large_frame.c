/* A program built like the uninstaller (no C run-time) whose function has locals of several
   pages, so the compiler calls the project's stack probe: it must link, run, and end with 0
   when it read back what it wrote on every page. */
#include <windows.h>

static volatile int Seed = 3;

static int __attribute__((noinline)) SumOfLargeFrame(void) {
  volatile char pages[5 * 4096 + 100];
  int sum = 0;
  for (int i = 0; i < (int)sizeof(pages); i += 512) pages[i] = (char)Seed;
  for (int i = 0; i < (int)sizeof(pages); i += 512) sum += pages[i];
  return sum;
}

void WINAPI ProgramStart(void) { ExitProcess(SumOfLargeFrame() == 41 * 3 ? 0 : 1); }
