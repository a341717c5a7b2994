// A stand-in program for tests: "probe EXITCODE [SLEEP_MS]" waits, then ends with that code.
#include <windows.h>

#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc > 2) Sleep(static_cast<DWORD>(strtoul(argv[2], nullptr, 10)));
  return argc > 1 ? static_cast<int>(strtol(argv[1], nullptr, 10)) : 0;
}
