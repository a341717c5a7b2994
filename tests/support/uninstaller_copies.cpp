/*
 * Builds uninstaller copies in a scratch folder and drives their runs from outside. A test packs
 * an installation onto the uninstaller's bytes, starts the copy through a Program, and then
 * answers its boxes by polling for its windows. The helpers build on each other: the shared-file
 * start goes through StartConfirmed, which goes through WaitForMessageBox.
 */
#include "uninstaller_copies.h"

#include "support/host_paths.h"
#include "support/waiting.h"
#include "block/stored_block.h"

Installation TestInstallation(const std::string& applicationName) {
  Installation installation;
  installation.applicationName = applicationName + " " + std::to_string(GetCurrentProcessId());
  installation.messages = {{0, "%s Uninstall"}, {1, "Remove %s?"}};
  return installation;
}

std::string PackUninstaller(const ScratchDir& dir, const std::string& name,
                            const Installation& installation) {
  return dir.Write(name, BuildUninstallerCopy(ReadWholeFile(UninstallerPath()), installation));
}

std::string UninstallerWithTail(const ScratchDir& dir, const std::string& name,
                                const std::string& tail) {
  return dir.Write(name, ReadWholeFile(UninstallerPath()) + tail);
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

namespace {

bool DeleteMovedCopyNow(const std::string& bytes) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((std::string(temp) + "uni*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool deleted = false;
  do {
    const std::string path = std::string(temp) + found.cFileName;
    // The bytes decide, not the name, so temporary files of other programs stay. DeleteFileA
    // stands first in the "or" so that it still runs for later matches after one was deleted.
    if (ReadWholeFile(path) == bytes) deleted = DeleteFileA(path.c_str()) || deleted;
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return deleted;
}

}  // namespace

// A run's process may have ended a moment before the system lets go of its program's file,
// which cannot be read until then: the search is made again for a little while.
bool DeleteMovedCopy(const std::string& bytes) {
  return WaitUntil([&] { return DeleteMovedCopyNow(bytes); }, 3000, 100);
}

// The wait on the process is also the pause between looks at its windows: 100 rounds of 200 ms
// make the 20 seconds. Windows without a control 55, or with it still disabled, are passed over
// until a later round.
DWORD WaitPressingFinish(Program& program) {
  DWORD exitCode = 99;
  for (int i = 0; i < 100; ++i) {
    if (program.Wait(200, exitCode)) return exitCode;
    for (HWND window : TopWindows(program.Id())) {
      HWND finish = GetDlgItem(window, 55);
      if (finish && IsWindowEnabled(finish)) PressButton(window, 55);
    }
  }
  return exitCode;
}

bool RunToEnd(const std::string& commandLine, DWORD& exitCode, DWORD timeoutMs) {
  Program program;
  // On a timeout the Program's destructor ends the process as this function returns.
  return program.Start(commandLine) && program.Wait(timeoutMs, exitCode);
}

HWND WaitForMessageBox(const Program& program, DWORD timeoutMs) {
  return WaitForWindow(program.Id(), "#32770", timeoutMs);
}

HWND StartConfirmed(Program& program, const std::string& commandLine) {
  if (!program.Start(commandLine)) return nullptr;
  HWND box = WaitForMessageBox(program);
  // The press may take effect after this returns, so the handle tells only that the box was shown.
  if (box) PressButton(box, IDYES);
  return box;
}

HWND WaitForSharedFileDialog(const Program& program, DWORD timeoutMs) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        for (HWND window : TopWindows(program.Id())) {
          // Message boxes have the class "#32770" too, so the title is needed to tell the dialog
          // from the confirmation, which may still be closing.
          if (ClassName(window) == "#32770" && WindowText(window) == "Remove shared file") {
            found = window;
            return true;
          }
        }
        return false;
      },
      timeoutMs);
  return found;
}

HWND StartConfirmedToSharedFileDialog(Program& program, const std::string& commandLine) {
  if (!StartConfirmed(program, commandLine)) return nullptr;
  return WaitForSharedFileDialog(program);
}

bool PostQuitWhenReady(const Program& program, DWORD timeoutMs) {
  // Posting fails while the thread has no message queue, so the post is its own test of readiness,
  // and the first one that succeeds ends the wait.
  return WaitUntil([&] { return PostThreadMessageA(program.ThreadId(), WM_QUIT, 0, 0) != 0; },
                   timeoutMs);
}
