// Presses through an interactive run of the sample's uninstaller, as a user would, where nobody
// is at the screen: "sample_robot CAPTION FINISHED.png DETAILS.png". It answers the
// confirmation with Yes, puts the backups back, removes shared files that nothing counts any
// more, waits for the finished window, takes its screenshot, opens Details and takes that one
// too, then presses the finish button and declines the restart.
#include <windows.h>

#include <stdio.h>

#include <string>

#include "support/robot.h"
#include "window_capture.h"

namespace {

const DWORD kTimeout = 60000;
const int kRemoveSharedYes = 1005;

HWND FindTopWindow(const char* className, const std::string& title) {
  HWND found = FindWindowA(className, title.c_str());
  return found && IsWindowVisible(found) ? found : nullptr;
}

bool Step(const char* what, bool done) {
  if (!done) fprintf(stderr, "sample_robot: %s\n", what);
  return done;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: sample_robot CAPTION FINISHED.png DETAILS.png\n");
    return 2;
  }
  const std::string caption = argv[1];

  HWND confirmation = WaitForDialogTitled(caption, kTimeout);
  if (!Step("no confirmation appeared", confirmation != nullptr)) return 1;
  printf("robot: \"%s\" -> Yes\n", MessageBoxText(confirmation).c_str());
  PressButton(confirmation, IDYES);
  for (int i = 0; i < 250 && IsWindow(confirmation) && IsWindowVisible(confirmation); ++i) Sleep(20);

  // Until the finish button is enabled, answer what the passes ask.
  HWND window = nullptr;
  for (const DWORD start = GetTickCount(); GetTickCount() - start < kTimeout; Sleep(50)) {
    if (HWND shared = FindTopWindow("#32770", "Remove shared file")) {
      printf("robot: shared file question -> Yes\n");
      PressButton(shared, kRemoveSharedYes);
      Sleep(200);
    } else if (HWND question = FindTopWindow("#32770", caption)) {
      printf("robot: \"%s\" -> Yes\n", MessageBoxText(question).c_str());
      PressButton(question, IDYES);
      Sleep(200);
    }
    window = FindTopWindow("VLDialogTemplate", caption);
    if (window && IsWindowEnabled(GetDlgItem(window, 55))) break;
  }
  if (!Step("the window did not reach its finished state",
            window && IsWindowEnabled(GetDlgItem(window, 55)))) {
    return 1;
  }
  Sleep(500);  // let it paint
  if (!Step("cannot write the window's screenshot", CaptureWindowAsPng(window, argv[2]))) return 1;
  printf("robot: screenshot of the finished window written\n");

  if (IsWindowEnabled(GetDlgItem(window, 54))) {
    PressButton(window, 54);
    HWND details = WaitForDialogTitled("Details", kTimeout);
    if (!Step("the Details dialog did not open", details != nullptr)) return 1;
    Sleep(500);
    CaptureWindowAsPng(details, argv[3]);
    printf("robot: Details lists:\n%s\n", WindowText(GetDlgItem(details, 1009)).c_str());
    PressButton(details, 1);
    for (int i = 0; i < 100 && IsWindow(details) && IsWindowVisible(details); ++i) Sleep(20);
  }

  PressButton(window, 55);
  for (const DWORD start = GetTickCount(); GetTickCount() - start < 5000; Sleep(50)) {
    if (HWND restart = FindTopWindow("#32770", caption)) {
      printf("robot: \"%s\" -> No\n", MessageBoxText(restart).c_str());
      PressButton(restart, IDNO);
      break;
    }
    if (!IsWindow(window)) break;
  }
  return 0;
}
