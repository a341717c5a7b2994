// A stand-in program for tests:
//   "probe EXITCODE [SLEEP_MS]" waits, then ends with that code;
//   "probe version" ends with the system version it sees: platform * 1000 + major * 100 +
//   minor (Windows 95: 1400, Windows 98: 1410, XP: 2501, 7: 2601, 10 to a program without a
//   manifest that names it: 2602).
#include <windows.h>

#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "version") == 0) {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExA(&version)) return 0;
    return static_cast<int>(version.dwPlatformId * 1000 + version.dwMajorVersion * 100 +
                            version.dwMinorVersion);
  }
  if (argc > 2) Sleep(static_cast<DWORD>(strtoul(argv[2], nullptr, 10)));
  return argc > 1 ? static_cast<int>(strtol(argv[1], nullptr, 10)) : 0;
}
