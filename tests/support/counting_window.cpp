/*
 * Counts the WM_USER messages a window handles and notes that count at each slow change. The
 * window procedure and SlowChangeStep share file-level state, so one CountingWindow may live at a
 * time, and it must exist before the first step.
 */
#include "support/counting_window.h"

namespace {

const char kClassName[] = "VelmarCountingWindow";
HWND gWindow = nullptr;
int gHandled = 0;
std::vector<int> gHandledAtChanges;

LRESULT CALLBACK CountingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) ++gHandled;
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

CountingWindow::CountingWindow(HWND& mainWindow) : mainWindow_(mainWindow) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = CountingWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kClassName;
  RegisterClassA(&windowClass);  // fails harmlessly once the class is there
  window_ = CreateWindowA(kClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                          GetModuleHandleA(nullptr), nullptr);
  gWindow = window_;
  mainWindow_ = window_;
  Restart();
}

CountingWindow::~CountingWindow() {
  DestroyWindow(window_);
  gWindow = nullptr;
  mainWindow_ = nullptr;
}

void CountingWindow::Restart() {
  gHandled = 0;
  gHandledAtChanges.clear();
}

const std::vector<int>& CountingWindow::HandledAtChanges() const { return gHandledAtChanges; }

void SlowChangeStep() {
  // Noted before the post, so the first entry leaves out this step's own message: when messages
  // are dispatched between two steps, the entries are 0, then 1.
  gHandledAtChanges.push_back(gHandled);
  if (gHandledAtChanges.size() == 1) {
    PostMessageA(gWindow, WM_USER, 0, 0);
    Sleep(150);
  }
}
