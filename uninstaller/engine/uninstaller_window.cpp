#include "uninstaller_window.h"

#include <new>

#include "engine/details_dialog.h"
#include "engine/run_texts.h"
#include "engine/restart_prompt.h"
#include "window/images.h"

namespace {

// Control ids, all below 256.
const uint8_t kHiddenAtStart[] = {kRegistryCheckMarker, kSharedFilesMarker, kBackupsMarker,
                                  kFilesMarker,         kDirectoriesMarker, kFinishedText,
                                  kDetailsText};
const int kNameTextBuffer = 1024;

// Offers the restart, then ends the driver's final loop with the exit code 1. Before the finish
// only the request is kept: a quit message now would end the question on the screen as if
// answered, or be used up by the passes' message pumping.
void EndRun(HWND window) {
  if (!FinishReached) {
    EndRequested = true;
    return;
  }
  OfferRestart(window);
  PostQuitMessage(1);
}

}  // namespace

bool FinishReached = false;
bool EndRequested = false;

bool UninstallerWindow::OnInitDialog(HWND handle, WPARAM, LPARAM) {
  for (int id : kHiddenAtStart) ShowWindow(GetDlgItem(handle, id), SW_HIDE);
  // The text as the control shows it, its language variant already chosen.
  char buffer[kNameTextBuffer];
  buffer[0] = 0;
  const HWND nameText = GetDlgItem(handle, kApplicationNameText);
  if (nameText) {
    GetWindowTextA(nameText, buffer, kNameTextBuffer);
    ByteString text(buffer);
    // The name line's text runs up to its first NUL: the application's name.
    if (FillPlaceholder(text, NameLine.CStr())) SetWindowTextA(nameText, text.CStr());
  }
  return true;
}

bool UninstallerWindow::OnClose(WPARAM, LPARAM) {
  // Handled, so the window is not destroyed: the process ends after the final loop.
  EndRun(window);
  return true;
}

bool UninstallerWindow::OnCommand(WPARAM wParam, LPARAM) {
  if (HIWORD(wParam) != 0) return false;
  switch (LOWORD(wParam)) {
    case kDetailsButton: {
      const HINSTANCE instance =
          reinterpret_cast<HINSTANCE>(GetWindowLongA(window, GWL_HINSTANCE));
      DialogBoxParamA(instance, MAKEINTRESOURCEA(kDetailsDialog), window, DetailsDialogProc, 0);
      return true;
    }
    case kFinishButton:
      EndRun(window);
      return true;
    default:
      return false;
  }
}

HWND CreateUninstallerWindow(const ByteString& templateBlock, const ByteString& imagesBlock,
                             HINSTANCE instance) {
  ParseImages(&imagesBlock);
  UninstallerWindow* uninstallerWindow = new (std::nothrow) UninstallerWindow;
  if (!uninstallerWindow) return nullptr;
  uninstallerWindow->CreateAndShow(templateBlock, nullptr, instance);
  return uninstallerWindow->window;
}
