// A COM server program for tests: leaves "<program path>.log" behind, holding its command line,
// a line break and the current directory it was started in. When "<program path>.hold" exists,
// it first waits, while that file is there, for as many milliseconds as the file's text says
// (an unregistration that takes a while), and writes the log only then.
#include <windows.h>

#include <stdlib.h>

int main() {
  char log[MAX_PATH + 8] = {0};
  GetModuleFileNameA(nullptr, log, MAX_PATH);
  char hold[MAX_PATH + 8] = {0};
  lstrcpyA(hold, log);
  lstrcatA(hold, ".hold");
  lstrcatA(log, ".log");
  HANDLE holdFile = CreateFileA(hold, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  if (holdFile != INVALID_HANDLE_VALUE) {
    char text[16] = {0};
    DWORD read = 0;
    ReadFile(holdFile, text, sizeof text - 1, &read, nullptr);
    CloseHandle(holdFile);
    const DWORD milliseconds = strtoul(text, nullptr, 10);
    const DWORD start = GetTickCount();
    while (GetFileAttributesA(hold) != INVALID_FILE_ATTRIBUTES &&
           GetTickCount() - start < milliseconds) {
      Sleep(20);
    }
  }
  char directory[MAX_PATH] = {0};
  GetCurrentDirectoryA(MAX_PATH, directory);
  HANDLE file = CreateFileA(log, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  const char* commandLine = GetCommandLineA();
  WriteFile(file, commandLine, lstrlenA(commandLine), &written, nullptr);
  WriteFile(file, "\n", 1, &written, nullptr);
  WriteFile(file, directory, lstrlenA(directory), &written, nullptr);
  CloseHandle(file);
  return 0;
}
