#include "restart_prompt.h"

#include "engine/removal_state.h"
#include "engine/run_texts.h"
#include "foundation/file_utils.h"
#include "foundation/handle_owners.h"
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
  const LibraryOwner advapi(LoadSystemLibrary("ADVAPI32.DLL"));
  if (!advapi.IsOpen()) return;
  const OpenProcessTokenFunction openToken = reinterpret_cast<OpenProcessTokenFunction>(
      reinterpret_cast<void*>(GetProcAddress(advapi.Get(), "OpenProcessToken")));
  const LookupPrivilegeValueFunction lookup = reinterpret_cast<LookupPrivilegeValueFunction>(
      reinterpret_cast<void*>(GetProcAddress(advapi.Get(), "LookupPrivilegeValueA")));
  const AdjustTokenPrivilegesFunction adjust = reinterpret_cast<AdjustTokenPrivilegesFunction>(
      reinterpret_cast<void*>(GetProcAddress(advapi.Get(), "AdjustTokenPrivileges")));
  if (!openToken || !lookup || !adjust) return;
  HANDLE opened = nullptr;
  openToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &opened);
  const HandleOwner token(opened);
  TOKEN_PRIVILEGES privileges = {};
  privileges.PrivilegeCount = 1;
  lookup(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid);
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (token.IsOpen()) adjust(token.Get(), FALSE, &privileges, 0, nullptr, nullptr);
}

}  // namespace

void OfferRestart(HWND owner) {
  if (!RestartNeeded) return;
  // Cleared before asking: whichever way the window closes first asks, the other does not.
  RestartNeeded = false;
  if (ShowMessage(owner, MessageText(8), MB_YESNO) != IDYES) return;
  EnableShutdownPrivilege();
  RestartRequest(EWX_REBOOT, 0);
}
