/*
 * Prepares uninstaller files in a scratch folder and drives runs of them. Both copy builders start
 * from the bytes of the real program; the run helpers combine starting, waiting and window
 * messages.
 */
#include "uninstaller_copies.h"

#include "support/host_paths.h"
#include "block/stored_block.h"

Installation TestInstallation(const std::string& applicationName) {
  Installation installation;
  // The process id also keeps apart two test processes that use the same name.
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

bool RunToEnd(const std::string& commandLine, DWORD& exitCode, DWORD timeoutMs) {
  Program program;
  // A failed start skips the wait and leaves exitCode unchanged.
  return program.Start(commandLine) && program.Wait(timeoutMs, exitCode);
}

HWND WaitForMessageBox(const Program& program, DWORD timeoutMs) {
  return WaitForWindow(program.Id(), "#32770", timeoutMs);
}

HWND StartConfirmed(Program& program, const std::string& commandLine) {
  if (!program.Start(commandLine)) return nullptr;
  HWND box = WaitForMessageBox(program);
  // The press is only posted, so the box can still be open on return.
  if (box) PressButton(box, IDYES);
  return box;
}

bool PostQuitWhenReady(const Program& program, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  // Posting fails while the thread has no message queue, so a failure means try again until the
  // timeout.
  while (!PostThreadMessageA(program.ThreadId(), WM_QUIT, 0, 0)) {
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(20);
  }
  return true;
}
