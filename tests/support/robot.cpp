#include "robot.h"

#include <tlhelp32.h>

#include <vector>

#include "support/waiting.h"

Program::~Program() {
  // Kill waits on the process handle, so it has to come before the handles are closed.
  Kill();
  if (thread_) CloseHandle(thread_);
  if (process_) CloseHandle(process_);
}

bool Program::Start(const std::string& commandLine, bool suspended,
                    const std::string& directory) {
  STARTUPINFOA startup;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info;
  // CreateProcessA takes a writable buffer, so the command line is copied and given its own
  // terminator.
  std::vector<char> writable(commandLine.begin(), commandLine.end());
  writable.push_back('\0');
  if (!CreateProcessA(nullptr, writable.data(), nullptr, nullptr, FALSE,
                      suspended ? CREATE_SUSPENDED : 0, nullptr,
                      directory.empty() ? nullptr : directory.c_str(), &startup, &info)) {
    return false;
  }
  process_ = info.hProcess;
  thread_ = info.hThread;
  processId_ = info.dwProcessId;
  threadId_ = info.dwThreadId;
  return true;
}

void Program::Resume() { ResumeThread(thread_); }

bool Program::Wait(DWORD timeoutMs, DWORD& exitCode) {
  // On a timeout, or when nothing was started, exitCode keeps the value the caller had in it.
  if (!process_ || WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0) return false;
  GetExitCodeProcess(process_, &exitCode);
  return true;
}

bool Program::Running() const {
  return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

void Program::Kill() {
  if (Running()) {
    TerminateProcess(process_, 0xDEAD);
    // TerminateProcess only starts the ending, so this gives the process up to five seconds to be
    // gone.
    WaitForSingleObject(process_, 5000);
  }
}

// Matches direct children only: a grandchild carries the id of its own parent and is left running.
void EndProcessesStartedBy(DWORD parentId) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    // A process listed as its own parent is passed over.
    if (entry.th32ParentProcessID != parentId || entry.th32ProcessID == parentId) continue;
    HANDLE child = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID);
    if (!child) continue;
    TerminateProcess(child, 0xDEAD);
    WaitForSingleObject(child, 5000);
    CloseHandle(child);
  }
  CloseHandle(snapshot);
}

namespace {

struct WindowSearch {
  DWORD processId;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectTopWindow(HWND window, LPARAM context) {
  WindowSearch* search = reinterpret_cast<WindowSearch*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->processId && IsWindowVisible(window)) search->found.push_back(window);
  return TRUE;
}

// EnumChildWindows also visits the children of children, so nested controls land in the same flat
// list.
BOOL CALLBACK CollectChild(HWND window, LPARAM context) {
  reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
  return TRUE;
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&children));
  return children;
}

}  // namespace

std::vector<HWND> TopWindows(DWORD processId) {
  WindowSearch search{processId, {}};
  EnumWindows(CollectTopWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitForWindow(DWORD processId, const std::string& className, DWORD timeoutMs) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        for (HWND window : TopWindows(processId)) {
          if (className.empty() || ClassName(window) == className) {
            found = window;
            return true;
          }
        }
        return false;
      },
      timeoutMs);
  return found;
}

HWND WaitForDialogTitled(const std::string& title, DWORD timeoutMs) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        found = FindWindowA("#32770", title.c_str());
        return found && IsWindowVisible(found);
      },
      timeoutMs);
  return found && IsWindowVisible(found) ? found : nullptr;
}

std::string WindowText(HWND window) {
  char text[4096] = {0};
  // WM_GETTEXT reads the text of another process's window too.
  SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

std::string ClassName(HWND window) {
  char name[256] = {0};
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string MessageBoxText(HWND box) {
  // The message is the static control with id 0xFFFF.
  HWND text = GetDlgItem(box, 0xFFFF);
  if (text) return WindowText(text);
  // Without that control, the first static that has text is taken; statics with empty text are
  // passed over.
  for (HWND child : Children(box)) {
    if (ClassName(child) == "Static" && !WindowText(child).empty()) return WindowText(child);
  }
  return std::string();
}

std::vector<int> ButtonIds(HWND dialog) {
  std::vector<int> ids;
  for (HWND child : Children(dialog)) {
    if (ClassName(child) == "Button" && IsWindowVisible(child)) ids.push_back(GetDlgCtrlID(child));
  }
  return ids;
}

bool ShowsIcon(HWND box) {
  for (HWND child : Children(box)) {
    // STM_GETICON returns 0 for a static that holds no icon, which rules out the message text.
    if (ClassName(child) == "Static" && IsWindowVisible(child) &&
        SendMessageA(child, STM_GETICON, 0, 0) != 0) {
      return true;
    }
  }
  return false;
}

void PressButton(HWND dialog, int id) {
  // Posted, so that the test never waits on the other program's answer.
  PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

namespace {

HWND FocusIn(HWND dialog) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info) && info.hwndFocus &&
      (info.hwndFocus == dialog || IsChild(dialog, info.hwndFocus))) {
    return info.hwndFocus;
  }
  return dialog;
}

BOOL CALLBACK CloseTopWindow(HWND window, LPARAM processId) {
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == static_cast<DWORD>(processId)) PostMessageA(window, WM_CLOSE, 0, 0);
  return TRUE;
}

}  // namespace

void PressEscape(HWND dialog) {
  HWND focus = FocusIn(dialog);
  PostMessageA(focus, WM_KEYDOWN, VK_ESCAPE, 1);
  PostMessageA(focus, WM_KEYUP, VK_ESCAPE, 0xC0000001);
}

void PressAltF4(HWND dialog) {
  HWND focus = FocusIn(dialog);
  // Bit 29 of a system key's lParam: Alt is held.
  PostMessageA(focus, WM_SYSKEYDOWN, VK_F4, 0x20000001);
  PostMessageA(focus, WM_SYSKEYUP, VK_F4, 0xE0000001);
}

void RequestClose(DWORD processId) { EnumWindows(CloseTopWindow, processId); }
