// A COM server program for tests: leaves "<program path>.log" behind, holding its command line,
// a line break and the current directory it was started in.
#include <windows.h>

int main() {
  char log[MAX_PATH + 8] = {0};
  GetModuleFileNameA(nullptr, log, MAX_PATH);
  lstrcatA(log, ".log");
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
