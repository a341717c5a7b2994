// A self-registering library that imports com_helper.dll from its own folder. DllUnregisterServer
// leaves "<library path>.log" behind.
#include <windows.h>

extern "C" __declspec(dllimport) int __stdcall HelperValue();

namespace {
HMODULE self = nullptr;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) self = instance;
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllUnregisterServer() {
  char log[MAX_PATH + 8] = {0};
  GetModuleFileNameA(self, log, MAX_PATH);
  lstrcatA(log, ".log");
  HANDLE file = CreateFileA(log, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  const char value = static_cast<char>('0' + HelperValue());
  WriteFile(file, &value, 1, &written, nullptr);
  CloseHandle(file);
  return S_OK;
}
