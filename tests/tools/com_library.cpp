// A self-registering library for tests. DllUnregisterServer leaves "<library path>.log" behind,
// holding the current directory it was called in. Its version resource (1.2.3.4) makes it the
// tests' file with a version, too.
#include <windows.h>

namespace {
HMODULE self = nullptr;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) self = instance;
  return TRUE;
}

extern "C" HRESULT __stdcall DllUnregisterServer() {
  char log[MAX_PATH + 8] = {0};
  GetModuleFileNameA(self, log, MAX_PATH);
  lstrcatA(log, ".log");
  char directory[MAX_PATH] = {0};
  const DWORD length = GetCurrentDirectoryA(MAX_PATH, directory);
  HANDLE file = CreateFileA(log, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, directory, length, &written, nullptr);
  CloseHandle(file);
  return S_OK;
}
