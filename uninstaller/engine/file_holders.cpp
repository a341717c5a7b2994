/*
 * Asks the Restart Manager which programs use a file and appends their names and process numbers
 * to a caller's text. Manager looks the functions up once; SystemFileHolders then opens a session,
 * registers the one path, fetches the list and ends the session before it reads the result. A
 * failure on the way leaves the text as it was, since appending starts only after the last check.
 */
#include "file_holders.h"

#include <windows.h>

#include <restartmanager.h>

#include "foundation/file_utils.h"

namespace {

typedef DWORD(WINAPI* StartSessionFunction)(DWORD*, DWORD, WCHAR*);
typedef DWORD(WINAPI* RegisterResourcesFunction)(DWORD, UINT, LPCWSTR*, UINT, RM_UNIQUE_PROCESS*,
                                                 UINT, LPCWSTR*);
typedef DWORD(WINAPI* GetListFunction)(DWORD, UINT*, UINT*, RM_PROCESS_INFO*, DWORD*);
typedef DWORD(WINAPI* EndSessionFunction)(DWORD);

// At most this many holders are named; a file held by more programs names the first of them.
const UINT kMostHolders = 4;

// Either all four pointers are set or all are null, so a test of startSession answers for the
// others.
struct RestartManager {
  StartSessionFunction startSession;
  RegisterResourcesFunction registerResources;
  GetListFunction getList;
  EndSessionFunction endSession;
};

// The library's functions, looked up at the first question; all null where it is missing.
const RestartManager& Manager() {
  static bool looked = false;
  static RestartManager manager = {nullptr, nullptr, nullptr, nullptr};
  if (looked) return manager;
  // Set before the lookup, so a missing library is not searched for again at the next file.
  looked = true;
  const HMODULE library = LoadSystemLibrary("rstrtmgr.dll");
  if (!library) return manager;
  RestartManager found = {
      reinterpret_cast<StartSessionFunction>(
          reinterpret_cast<void*>(GetProcAddress(library, "RmStartSession"))),
      reinterpret_cast<RegisterResourcesFunction>(
          reinterpret_cast<void*>(GetProcAddress(library, "RmRegisterResources"))),
      reinterpret_cast<GetListFunction>(
          reinterpret_cast<void*>(GetProcAddress(library, "RmGetList"))),
      reinterpret_cast<EndSessionFunction>(
          reinterpret_cast<void*>(GetProcAddress(library, "RmEndSession")))};
  if (found.startSession && found.registerResources && found.getList && found.endSession) {
    manager = found;
  }
  return manager;
}

bool SystemFileHolders(const char* path, ByteString& text) {
  const RestartManager& manager = Manager();
  if (!manager.startSession) return false;
  WCHAR widePath[MAX_PATH + 1];
  if (MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, MAX_PATH + 1) == 0) return false;
  DWORD session = 0;
  WCHAR key[CCH_RM_SESSION_KEY + 1];
  if (manager.startSession(&session, 0, key) != ERROR_SUCCESS) return false;
  RM_PROCESS_INFO holders[kMostHolders];
  UINT needed = 0;
  // Goes in as the array's capacity and comes back as the number of entries filled.
  UINT count = kMostHolders;
  DWORD reasons = 0;
  LPCWSTR files[1] = {widePath};
  DWORD result = manager.registerResources(session, 1, files, 0, nullptr, 0, nullptr);
  if (result == ERROR_SUCCESS) result = manager.getList(session, &needed, &count, holders, &reasons);
  // Ended before the result is looked at, so that a failed registration or query leaves no session
  // open.
  manager.endSession(session);
  // More holders than the array takes: the system then fills none of it.
  if (result != ERROR_SUCCESS || count == 0 || count > kMostHolders) return false;
  text.Append(" (held by ");
  for (UINT i = 0; i < count; ++i) {
    if (i != 0) text.AppendText("; ", 0);
    char name[CCH_RM_MAX_APP_NAME + 1];
    holders[i].strAppName[CCH_RM_MAX_APP_NAME] = 0;
    if (WideCharToMultiByte(CP_ACP, 0, holders[i].strAppName, -1, name, sizeof name, nullptr,
                            nullptr) == 0) {
      // A failed conversion may leave part of a name in the buffer; emptying it makes the text say
      // "a program" instead, as it does for a holder without a name.
      name[0] = 0;
    }
    char number[16];
    wsprintfA(number, ", process %lu", static_cast<unsigned long>(holders[i].Process.dwProcessId));
    text.Append(name[0] ? name : "a program");
    text.Append(number);
  }
  text.AppendByte(')');
  return true;
}

}  // namespace

// Callers go through this pointer, so another function can take the place of the system's answer.
bool (*AppendFileHolders)(const char* path, ByteString& text) = SystemFileHolders;
