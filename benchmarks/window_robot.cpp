// The user of the benchmarks' interactive runs (benchmarks/uninstall_cost.sh window):
//
//   window_robot CAPTION RESULT [--details]
//
// It watches for the uninstaller's boxes and window, titled CAPTION, until the file RESULT.stop
// exists, then writes its findings to RESULT. It answers the confirmation and "Put back" with
// Yes, the first "Remove shared file" with "Yes to all" and any later one with Yes, a restart
// question with No, and presses the finish button once it is enabled (with --details, it first
// opens Details and times its showing). While the window is up it asks it, every 10 ms, to
// answer a message (WM_NULL, sent) and, every 100 ms, to repaint its client area (invalidated,
// then watched until its update region is empty): the longest of each is how long the window
// let a user wait. Started beside a silent run too, it finds nothing and only polls.
// RESULT.ready tells that it watches.
#include <windows.h>

#include <stdio.h>

#include <string>

#include "support/robot.h"

namespace {

const int kSharedYesToAll = 1007;
const int kSharedYes = 1005;
const int kDetailsButton = 54;
const int kFinishButton = 55;
const int kDetailsList = 1009;

double Now() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

HWND Shown(const char* className, const std::string& title) {
  HWND found = FindWindowA(className, title.c_str());
  return found && IsWindowVisible(found) ? found : nullptr;
}

void Touch(const std::string& path) {
  CloseHandle(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
}

struct Findings {
  int questions = 0;
  int answerProbes = 0;
  int repaintProbes = 0;
  double longestAnswer = 0;   // s, a sent message's wait for its answer
  double longestRepaint = 0;  // s, an invalidated client area's wait for its painting
  double windowShown = 0;     // s from the window's first sight to its finish button enabled
  double details = 0;         // s from pressing Details to the dialog shown with its text
  int detailsLength = 0;
  double plainDetails = 0;    // s for the same text in an edit field of this process
};

void Answer(HWND box, int button, Findings& found) {
  PressButton(box, button);
  ++found.questions;
  for (int i = 0; i < 5000 && IsWindow(box) && IsWindowVisible(box); ++i) Sleep(1);
}

// Opens Details and waits until it shows its list; closes it again.
void TimeDetails(HWND window, Findings& found) {
  const double start = Now();
  PressButton(window, kDetailsButton);
  HWND details = nullptr;
  while (!details && Now() - start < 60) {
    details = Shown("#32770", "Details");
    if (!details) Sleep(1);
  }
  if (!details) return;
  // The list's field is given its text before the dialog shows.
  HWND list = GetDlgItem(details, kDetailsList);
  DWORD_PTR length = 0;
  if (list) SendMessageTimeoutA(list, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 60000, &length);
  found.details = Now() - start;
  found.detailsLength = static_cast<int>(length);
  std::string text(length + 1, '\0');
  if (list) GetWindowTextA(list, &text[0], static_cast<int>(length + 1));
  PressButton(details, IDOK);
  for (int i = 0; i < 5000 && IsWindow(details) && IsWindowVisible(details); ++i) Sleep(1);

  // The system's own part: a window of this process with an edit field of the dialog's style
  // and size, given the same text, shown and painted.
  const double plainStart = Now();
  HWND frame = CreateWindowA("STATIC", "Details", WS_POPUP | WS_CAPTION, 100, 100, 420, 300,
                             nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  HWND field = CreateWindowA("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL |
                             WS_HSCROLL | ES_MULTILINE | ES_AUTOHSCROLL, 4, 6, 405, 226, frame,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
  SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  ShowWindow(frame, SW_SHOW);
  UpdateWindow(frame);
  found.plainDetails = Now() - plainStart;
  DestroyWindow(frame);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: window_robot CAPTION RESULT [--details]\n");
    return 2;
  }
  const std::string caption = argv[1];
  const std::string result = argv[2];
  const bool openDetails = argc > 3 && std::string(argv[3]) == "--details";
  const std::string stop = result + ".stop";
  Findings found;
  bool sharedAnswered = false;
  bool finishPressed = false;
  double windowSeen = 0;
  double nextAnswer = 0;
  double nextRepaint = 0;
  GetDesktopWindow();
  if (openDetails) {
    // The first window of a process sets up its side of the display: not part of the timing.
    HWND frame = CreateWindowA("STATIC", "", WS_POPUP | WS_CAPTION, 100, 100, 420, 300, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
    CreateWindowA("EDIT", "x", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 4, 6, 405, 226, frame, nullptr,
                  GetModuleHandleA(nullptr), nullptr);
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    DestroyWindow(frame);
  }
  Touch(result + ".ready");
  while (!Exists(stop)) {
    if (HWND shared = Shown("#32770", "Remove shared file")) {
      Answer(shared, sharedAnswered ? kSharedYes : kSharedYesToAll, found);
      sharedAnswered = true;
      continue;
    }
    if (HWND box = Shown("#32770", caption)) {
      // The confirmation and "Put back" take Yes; the restart question, which comes after the
      // finish, No.
      Answer(box, finishPressed ? IDNO : IDYES, found);
      continue;
    }
    HWND window = finishPressed ? nullptr : Shown("VLDialogTemplate", caption);
    if (!window) {
      Sleep(2);
      continue;
    }
    const double now = Now();
    if (windowSeen == 0) windowSeen = now;
    if (IsWindowEnabled(GetDlgItem(window, kFinishButton))) {
      found.windowShown = now - windowSeen;
      if (openDetails) {
        // The Details button is enabled just after the finish button.
        for (int i = 0; i < 2000 && !IsWindowEnabled(GetDlgItem(window, kDetailsButton)); ++i) {
          Sleep(1);
        }
        if (IsWindowEnabled(GetDlgItem(window, kDetailsButton))) TimeDetails(window, found);
      }
      PressButton(window, kFinishButton);
      finishPressed = true;
      continue;
    }
    if (now >= nextRepaint) {
      nextRepaint = now + 0.1;
      InvalidateRect(window, nullptr, FALSE);
      const double start = Now();
      RECT rect;
      while (IsWindow(window) && GetUpdateRect(window, &rect, FALSE) && Now() - start < 60) {
        Sleep(1);
      }
      const double waited = Now() - start;
      if (waited > found.longestRepaint) found.longestRepaint = waited;
      ++found.repaintProbes;
    } else if (now >= nextAnswer) {
      nextAnswer = now + 0.01;
      const double start = Now();
      DWORD_PTR answer = 0;
      SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &answer);
      const double waited = Now() - start;
      if (waited > found.longestAnswer) found.longestAnswer = waited;
      ++found.answerProbes;
    } else {
      Sleep(1);
    }
  }
  FILE* out = fopen(result.c_str(), "w");
  if (!out) return 1;
  fprintf(out,
          "questions %d\nanswer_probes %d\nlongest_answer %.6f\nrepaint_probes %d\n"
          "longest_repaint %.6f\nwindow_shown %.6f\ndetails %.6f\ndetails_length %d\n"
          "plain_details %.6f\n",
          found.questions, found.answerProbes, found.longestAnswer, found.repaintProbes,
          found.longestRepaint, found.windowShown, found.details, found.detailsLength,
          found.plainDetails);
  fclose(out);
  return 0;
}
