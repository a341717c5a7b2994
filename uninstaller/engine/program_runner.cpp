#include "program_runner.h"

#include <windows.h>

#include "foundation/byte_string.h"
#include "foundation/handle_owners.h"

namespace {

// Key, mouse-move, mouse-button, posted, timer, paint, sent and hot-key input; raw input is
// left out on purpose.
const DWORD kWakeMask = 0xFF;

}  // namespace

bool IsScriptCommand(const char* commandLine) {
  const ByteString text(commandLine);
  const int32_t bat = text.FindText(".BAT", 0, true);
  const int32_t cmd = text.FindText(".CMD", 0, true);
  const int32_t exe = text.FindText(".EXE", 0, true);
  if (bat < 0 && cmd < 0) return false;
  const int32_t script = bat < 0 ? cmd : cmd < 0 ? bat : (bat < cmd ? bat : cmd);
  return exe < 0 || script < exe;
}

HANDLE StartProgram(char* commandLine, DWORD flags) {
  STARTUPINFOA startup;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                      &startup, &process)) {
    return nullptr;
  }
  CloseHandle(process.hThread);
  return process.hProcess;
}

int RunAndWait(char* commandLine, unsigned long* exitCodeOut, bool* ended) {
  if (ended) *ended = false;
  HANDLE process = StartProgram(commandLine, CREATE_DEFAULT_ERROR_MODE);
  if (!process) return -1;
  const HandleOwner started(process);

  for (;;) {
    const DWORD woken = MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, kWakeMask);
    if (woken != WAIT_OBJECT_0 + 1) break;  // ended, or the wait failed
    MSG message;
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) continue;
    if (GetMessageA(&message, nullptr, 0, 0) == 0) return 0;  // not put back: it ends the wait
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }

  Sleep(50);
  DWORD exitCode = 1;
  if (!GetExitCodeProcess(process, &exitCode)) exitCode = 1;
  if (exitCodeOut) *exitCodeOut = exitCode;
  if (ended) *ended = true;
  const bool script = IsScriptCommand(commandLine);
  return script ? (exitCode == 0 ? 1 : 0) : (exitCode != 0 ? 1 : 0);
}
