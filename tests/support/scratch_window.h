// A plain window that a test owns: of the system's static class, so that it answers every
// message as the system does, and destroyed with the object.
#pragma once

#include <windows.h>

class ScratchWindow {
public:
  // A top-level window of the size, with the text and the style (WS_POPUP: never shown unless
  // the style says so).
  explicit ScratchWindow(const char* text = "", DWORD style = WS_POPUP, int width = 100,
                         int height = 100);
  ~ScratchWindow();
  ScratchWindow(const ScratchWindow&) = delete;
  ScratchWindow& operator=(const ScratchWindow&) = delete;

  HWND Handle() const { return window_; }
  // A hidden child window of the class with the text and the control id.
  HWND AddChild(const char* className, const char* text, int id);

private:
  HWND window_ = nullptr;
};
