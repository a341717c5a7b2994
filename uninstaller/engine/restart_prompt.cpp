#include "restart_prompt.h"

#include "engine/driver.h"
#include "engine/removal_state.h"
#include "info/message_table.h"

RestartRequestFunction RestartRequest = ExitWindowsEx;

namespace {

typedef BOOL(WINAPI* OpenProcessTokenFunction)(HANDLE, DWORD, PHANDLE);
typedef BOOL(WINAPI* LookupPrivilegeValueFunction)(LPCSTR, LPCSTR, PLUID);
typedef BOOL(WINAPI* AdjustTokenPrivilegesFunction)(HANDLE, BOOL, PTOKEN_PRIVILEGES, DWORD,
                                                    PTOKEN_PRIVILEGES, PDWORD);

// Only the NT family has process tokens and privileges, so the three functions are looked up
// at run time; where any is missing, nothing is enabled and the restart is requested anyway.
// Their results are not checked: a restart that the system refuses simply does not happen.
void EnableShutdownPrivilege() {
  const HMODULE advapi = LoadLibraryA("ADVAPI32.DLL");
  if (!advapi) return;
  const OpenProcessTokenFunction openToken = reinterpret_cast<OpenProcessTokenFunction>(
      reinterpret_cast<void*>(GetProcAddress(advapi, "OpenProcessToken")));
  const LookupPrivilegeValueFunction lookup = reinterpret_cast<LookupPrivilegeValueFunction>(
      reinterpret_cast<void*>(GetProcAddress(advapi, "LookupPrivilegeValueA")));
  const AdjustTokenPrivilegesFunction adjust = reinterpret_cast<AdjustTokenPrivilegesFunction>(
      reinterpret_cast<void*>(GetProcAddress(advapi, "AdjustTokenPrivileges")));
  if (openToken && lookup && adjust) {
    HANDLE token = nullptr;
    openToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token);
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    lookup(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid);
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (token) {
      adjust(token, FALSE, &privileges, 0, nullptr, nullptr);
      CloseHandle(token);
    }
  }
  FreeLibrary(advapi);
}

}  // namespace

void OfferRestart(HWND owner) {
  if (!RestartNeeded) return;
  // Cleared before asking: whichever way the window closes first asks, the other does not.
  RestartNeeded = false;
  if (MessageBoxA(owner, MessageText(8), Caption.CStr(), MB_YESNO) != IDYES) return;
  EnableShutdownPrivilege();
  RestartRequest(EWX_REBOOT, 0);
}
