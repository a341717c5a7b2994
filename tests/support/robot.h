// Drives other programs from a test: starts them, finds their top-level windows and message
// boxes, reads texts and presses buttons. All of it works across processes under one
// wineserver, like on Windows.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A started program. The destructor ends it if it still runs.
class Program {
public:
  Program() = default;
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Starts a command line; suspended leaves its main thread waiting for Resume. The program
  // runs in the given current directory, or in this one's when none is given.
  bool Start(const std::string& commandLine, bool suspended = false,
             const std::string& directory = "");
  void Resume();
  // True when the program ended within the timeout; its exit code in exitCode.
  bool Wait(DWORD timeoutMs, DWORD& exitCode);
  bool Running() const;
  void Kill();
  DWORD Id() const { return processId_; }
  DWORD ThreadId() const { return threadId_; }

private:
  HANDLE process_ = nullptr;
  HANDLE thread_ = nullptr;
  DWORD processId_ = 0;
  DWORD threadId_ = 0;
};

// Ends every process that the given process started (and that still runs), so that a test
// leaves nothing running behind it.
void EndProcessesStartedBy(DWORD parentId);

// Visible top-level windows of a process.
std::vector<HWND> TopWindows(DWORD processId);
// Waits for a visible top-level window of the process with this class ("#32770" for dialogs
// and message boxes; empty: any class). Null on timeout.
HWND WaitForWindow(DWORD processId, const std::string& className, DWORD timeoutMs);
// Waits for a visible dialog or message box of any process with exactly this title. Null on
// timeout.
HWND WaitForDialogTitled(const std::string& title, DWORD timeoutMs);
std::string WindowText(HWND window);
std::string ClassName(HWND window);

// The message text of a message box.
std::string MessageBoxText(HWND box);
// Ids of the box's buttons, in their order.
std::vector<int> ButtonIds(HWND dialog);
// True when the box shows an icon. Which icon cannot be told from outside under Wine: icon
// handles belong to the process that loaded them, so another process's IDI_HAND differs.
bool ShowsIcon(HWND box);
void PressButton(HWND dialog, int id);

// Ways of ending a box or dialog without pressing any of its buttons, each posted so that the
// test never waits on the other program. The keys go to the window that has the keyboard focus
// in the dialog's thread (the dialog itself when none has it), as the system would send them.
void PressEscape(HWND dialog);
void PressAltF4(HWND dialog);
// A request from another program to end this one, as a tool that asks rather than forces does
// it: WM_CLOSE posted to each top-level window of the process, shown or not.
void RequestClose(DWORD processId);
