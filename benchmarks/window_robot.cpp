// The user of the benchmarks' interactive runs (benchmarks/uninstall_cost.sh window):
//
//   window_robot CAPTION RESULT [--details UNINSTALLER | --quiet]
//
// It watches for the uninstaller's boxes and window, titled CAPTION, until the file RESULT.stop
// exists, then writes its findings to RESULT. It answers the confirmation and "Put back" with
// Yes, the first "Remove shared file" with "Yes to all" and any later one with Yes, a restart
// question with No, and presses the finish button once it is enabled (with --details, it first
// opens Details and times its showing, and then that of the same dialog template, taken from
// the file UNINSTALLER, made in this process). While the window is up it asks it, every 10 ms, to
// answer a message (WM_NULL, sent) and, every 100 ms, to repaint its client area (invalidated,
// then watched until its update region is empty): the longest of each is how long the window
// let a user wait, and the step markers shown when it began tell in which pass it was. With
// --quiet it only answers, for the timing of the run itself. Started beside a silent run too,
// it finds nothing and only polls.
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
// How often it looks for a box or the finish button: each look asks the wineserver, which the
// measured run shares, a few questions; an answer waits half of this on average.
const DWORD kPollMs = 10;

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
  double detailsVisible = 0;  // s from pressing Details to the dialog visible
  double plainDetails = 0;    // s for the same dialog made here, with the common controls 6
  double plainDetailsOld = 0; // and with the window system's own controls
  int answerMarkers = 0;      // step markers shown when the longest wait for an answer began
  int repaintMarkers = 0;     // and the longest wait for a repaint
};

// How many of the step markers (61 to 65) the window shows: the passes done.
int MarkersShown(HWND window) {
  int shown = 0;
  for (int id = 61; id <= 65; ++id) shown += IsWindowVisible(GetDlgItem(window, id)) ? 1 : 0;
  return shown;
}

void Answer(HWND box, int button, Findings& found) {
  PressButton(box, button);
  ++found.questions;
  for (int i = 0; i < 5000 && IsWindow(box) && IsWindowVisible(box); ++i) Sleep(1);
}

// The common controls of version 6, as a program whose manifest asks for them gets them.
HANDLE CommonControlsSix() {
  static HANDLE context = INVALID_HANDLE_VALUE;
  if (context != INVALID_HANDLE_VALUE) return context;
  char path[MAX_PATH];
  GetTempPathA(MAX_PATH, path);
  lstrcatA(path, "window_robot.manifest");
  const char manifest[] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">"
      "<dependency><dependentAssembly><assemblyIdentity type=\"win32\" "
      "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\" "
      "processorArchitecture=\"X86\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/>"
      "</dependentAssembly></dependency></assembly>";
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, manifest, sizeof manifest - 1, &written, nullptr);
  CloseHandle(file);
  ACTCTXA description = {};
  description.cbSize = sizeof description;
  description.lpSource = path;
  context = CreateActCtxA(&description);
  return context;
}

INT_PTR CALLBACK FillList(HWND dialog, UINT message, WPARAM, LPARAM text) {
  if (message != WM_INITDIALOG) return FALSE;
  SetDlgItemTextA(dialog, kDetailsList, reinterpret_cast<const char*>(text));
  return TRUE;
}

// Seconds to show the uninstaller's own Details dialog template, made by this process, with the
// text put into its list as the uninstaller does: the system's part of the dialog's showing.
double TimeDialog(const char* uninstaller, const std::string& text, bool commonControls) {
  HMODULE file = LoadLibraryExA(uninstaller, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  HRSRC found = file ? FindResourceA(file, MAKEINTRESOURCEA(103), MAKEINTRESOURCEA(5)) : nullptr;
  if (!found) return 0;
  const auto* dialogTemplate =
      static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(file, found)));
  ULONG_PTR cookie = 0;
  const bool activated = commonControls && CommonControlsSix() != INVALID_HANDLE_VALUE &&
                         ActivateActCtx(CommonControlsSix(), &cookie);
  if (activated) LoadLibraryA("comctl32.dll");
  const double start = Now();
  HWND dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), dialogTemplate, nullptr,
                                           FillList, reinterpret_cast<LPARAM>(text.c_str()));
  UpdateWindow(dialog);
  const double seconds = Now() - start;
  DestroyWindow(dialog);
  if (activated) DeactivateActCtx(0, cookie);
  FreeLibrary(file);
  return seconds;
}

// Opens Details and waits until it shows its list; closes it again.
void TimeDetails(HWND window, const char* uninstaller, Findings& found) {
  const double start = Now();
  PressButton(window, kDetailsButton);
  HWND details = nullptr;
  while (!details && Now() - start < 60) {
    details = Shown("#32770", "Details");
    if (!details) Sleep(1);
  }
  if (!details) return;
  found.detailsVisible = Now() - start;
  // The list's field is given its text before the dialog shows.
  HWND list = GetDlgItem(details, kDetailsList);
  DWORD_PTR length = 0;
  if (list) SendMessageTimeoutA(list, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 60000, &length);
  found.details = Now() - start;
  found.detailsLength = static_cast<int>(length);
  std::string text(length + 1, '\0');
  // Sent: GetWindowText does not ask a window of another process for its text.
  DWORD_PTR copied = 0;
  if (list) {
    SendMessageTimeoutA(list, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(&text[0]),
                        SMTO_NORMAL, 60000, &copied);
  }
  text.resize(copied);
  PressButton(details, IDOK);
  for (int i = 0; i < 5000 && IsWindow(details) && IsWindowVisible(details); ++i) Sleep(1);

  // The system's own part: the same dialog made here, with the common controls of version 6
  // that the uninstaller's manifest asks for, and with the window system's own.
  found.plainDetails = TimeDialog(uninstaller, text, true);
  found.plainDetailsOld = TimeDialog(uninstaller, text, false);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: window_robot CAPTION RESULT [--details]\n");
    return 2;
  }
  const std::string caption = argv[1];
  const std::string result = argv[2];
  const bool openDetails = argc > 4 && std::string(argv[3]) == "--details";
  const char* uninstaller = openDetails ? argv[4] : "";
  const bool quiet = argc > 3 && std::string(argv[3]) == "--quiet";
  const std::string stop = result + ".stop";
  Findings found;
  bool sharedAnswered = false;
  bool finishPressed = false;
  double windowSeen = 0;
  double nextAnswer = 0;
  double nextRepaint = 0;
  GetDesktopWindow();
  if (openDetails) {
    // The first window of a process sets up its side of the display, and the first field of
    // the common controls loads them: not part of the timing.
    TimeDialog(uninstaller, "x", true);
    TimeDialog(uninstaller, "x", false);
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
      Sleep(kPollMs);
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
        if (IsWindowEnabled(GetDlgItem(window, kDetailsButton))) {
          TimeDetails(window, uninstaller, found);
        }
      }
      PressButton(window, kFinishButton);
      finishPressed = true;
      continue;
    }
    if (quiet) {
      Sleep(kPollMs);
    } else if (now >= nextRepaint) {
      nextRepaint = now + 0.1;
      const int markers = MarkersShown(window);
      InvalidateRect(window, nullptr, FALSE);
      const double start = Now();
      RECT rect;
      while (IsWindow(window) && GetUpdateRect(window, &rect, FALSE) && Now() - start < 60) {
        Sleep(1);
      }
      const double waited = Now() - start;
      if (waited > found.longestRepaint) {
        found.longestRepaint = waited;
        found.repaintMarkers = markers;
      }
      ++found.repaintProbes;
    } else if (now >= nextAnswer) {
      nextAnswer = now + 0.01;
      const int markers = MarkersShown(window);
      const double start = Now();
      DWORD_PTR answer = 0;
      SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &answer);
      const double waited = Now() - start;
      if (waited > found.longestAnswer) {
        found.longestAnswer = waited;
        found.answerMarkers = markers;
      }
      ++found.answerProbes;
    } else {
      Sleep(static_cast<DWORD>((nextAnswer - now) * 1000) + 1);
    }
  }
  FILE* out = fopen(result.c_str(), "w");
  if (!out) return 1;
  fprintf(out,
          "questions %d\nanswer_probes %d\nlongest_answer %.6f\nrepaint_probes %d\n"
          "longest_repaint %.6f\nwindow_shown %.6f\ndetails %.6f\ndetails_length %d\n"
          "details_visible %.6f\nplain_details %.6f\nplain_details_old %.6f\n"
          "answer_markers %d\nrepaint_markers %d\n",
          found.questions, found.answerProbes, found.longestAnswer, found.repaintProbes,
          found.longestRepaint, found.windowShown, found.details, found.detailsLength,
          found.detailsVisible, found.plainDetails, found.plainDetailsOld, found.answerMarkers,
          found.repaintMarkers);
  fclose(out);
  return 0;
}
