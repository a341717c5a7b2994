#include "message_loop.h"

HWND MainWindow = nullptr;
static DWORD LastPump = 0;

void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
    if (GetMessageA(&message, nullptr, 0, 0) == 0) return;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void LetMessagesThrough() {
  if (!MainWindow) return;
  const DWORD now = GetTickCount();
  if (now - LastPump < 25) return;
  LastPump = now;
  PumpMessages();
}

void ShowStepMarker(int controlId) {
  if (!MainWindow) return;
  ShowWindow(GetDlgItem(MainWindow, controlId), SW_SHOWNORMAL);
  PumpMessages();
}

int RunFinalLoop(HWND window) {
  MSG message;
  for (;;) {
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
      // Without this wait the loop would spin while the queue is empty.
      WaitMessage();
      continue;
    }
    if (GetMessageA(&message, nullptr, 0, 0) == 0) return static_cast<int>(message.wParam);
    if (!IsDialogMessageA(window, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}
