/*
 * Wraps one window of the system's STATIC class, to which a test can add hidden children that go
 * when it is destroyed.
 */
#include "support/scratch_window.h"

ScratchWindow::ScratchWindow(const char* text, DWORD style, int width, int height)
    : window_(CreateWindowExA(0, "STATIC", text, style, 0, 0, width, height, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr)) {}

ScratchWindow::~ScratchWindow() {
  // The test may have destroyed the window itself already.
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
}

HWND ScratchWindow::AddChild(const char* className, const char* text, int id) {
  // For a child window the menu argument carries the control id, which GetDlgItem looks up.
  return CreateWindowExA(0, className, text, WS_CHILD, 0, 0, 10, 10, window_,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleA(nullptr), nullptr);
}
