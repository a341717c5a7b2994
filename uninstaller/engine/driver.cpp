#include "driver.h"

#include <commctrl.h>

#include "engine/changes.h"
#include "engine/command_line.h"
#include "engine/message_loop.h"
#include "engine/preview_changes.h"
#include "engine/program_runner.h"
#include "engine/removal_sequence.h"
#include "engine/removal_state.h"
#include "engine/restart_prompt.h"
#include "engine/run_log.h"
#include "engine/run_state.h"
#include "engine/run_texts.h"
#include "engine/uninstaller_window.h"
#include "foundation/file_utils.h"
#include "foundation/undestroyed.h"
#include "info/message_table.h"
#include "info/uninstall_info.h"
#include "info/window_controls.h"

namespace {

const char kDefaultCaption[] = "Velmar Uninstaller";
const char kCannotRead[] = "Couldn't read uninstallation information. Aborting.";
const char kOutOfMemory[] = "Out of memory. Aborting.";


int EndWithError(const RunState& run, const char* text) {
  LogLine("Start-up ended: ", text);
  if (!run.silent) ShowMessage(nullptr, text, MB_ICONERROR);
  return kEndedEarly;
}

// A message with its first "%s" replaced by the application name.
void MessageWithName(int32_t id, ByteString& applicationName, ByteString& out) {
  out.Assign(MessageText(id));
  FillPlaceholder(out, applicationName.CStr());
}

// The log's first line: what runs, for which application, with which options.
void LogHeader(const RunState& run, const ByteString& logPath) {
  LogText(PREVIEW_WORDS("Uninstalling", "Previewing the uninstallation of") " \"");
  LogBytes(run.names.applicationName);
  LogText("\" with ");
  LogBytes(run.ownPath);
  LogText("; options:");
  if (run.preview) LogText(kPreviewOption);
  if (run.silent) LogText(kSilentOption);
  if (run.noRemoveSelf) LogText(kNoRemoveOption);
  LogText(kLogOption);
  LogBytes(logPath);
  LogEndLine();
}

// Counts CR LF pairs, which equals the lines because each list line ends with one. "a" CR LF "b"
// CR LF is found at 1, then from 3 at 4, and gives 2.
uint32_t LineCount(const ByteString& lines) {
  uint32_t count = 0;
  for (int32_t at = lines.FindText("\r\n", 0, true); at >= 0;
       at = lines.FindText("\r\n", static_cast<uint32_t>(at) + 2, true)) {
    ++count;
  }
  return count;
}

// restartNeeded: as the passes left it; the restart question clears the flag itself.
void LogEnd(int exitCode, bool passesDone, bool restartNeeded) {
  if (!RunLogActive()) return;
  LogText("End: ");
  if (passesDone) {
    // Each list's count of lines, what it counts, "not removed" and what follows.
    static const struct {
      const ByteString* list;
      const char* what;
      const char* after;
    } kCounts[] = {
        {&FilesNotRemoved, " files", ", "},
        {&DirectoriesNotRemoved, " folders", ", "},
        {&KeysNotRemoved, " keys", "; restart " PREVIEW_WORDS("", "would be ") "needed: "},
    };
    for (const auto& count : kCounts) {
      LogNumber(LineCount(*count.list));
      LogText(count.what);
      LogText(" " PREVIEW_WORDS("not", "would not be") " removed");
      LogText(count.after);
    }
    LogText(restartNeeded ? "yes; " : "no; ");
  }
  LogText("exit code ");
  LogNumber(static_cast<uint32_t>(exitCode));
  LogEndLine();
}

// The mutex is owned until the process ends; it is never released or closed. Its name is the
// application's between a prefix and a suffix, made one that the object namespace holds: cut
// off where the whole would reach MAX_PATH characters, and each backslash (the namespace's
// separator) made a slash, but not the second byte of a double-byte character. Every name that
// could be created before stays as it was.
bool AnotherRunIsActive(const ByteString& applicationName) {
  const uint32_t kMostBytes = MAX_PATH - 1 - 6;  // before "_mutex"
  ByteString name("vlrm_");
  name.Append(applicationName);
  if (name.Length() > kMostBytes) name.SetLength(kMostBytes);
  uint8_t* bytes = name.MutableData();
  for (uint32_t at = 0; at < name.Length(); ++at) {
    if (IsDBCSLeadByte(bytes[at])) {
      ++at;
    } else if (bytes[at] == '\\') {
      bytes[at] = '/';
    }
  }
  name.Append("_mutex");
  CreateMutexA(nullptr, TRUE, name.CStr());
  return GetLastError() == ERROR_ALREADY_EXISTS;
}

void CreateWindowForRun(RunState& run) {
  ByteString templateBlock;
  ByteString imagesBlock;
  BundleBlock(run.bundle, TemplateBlock, templateBlock);
  BundleBlock(run.bundle, ImagesBlock, imagesBlock);
  // The window may be null; the run then goes on without one, and Finish handles that case.
  run.window = CreateUninstallerWindow(templateBlock, imagesBlock, run.instance);
  MainWindow = run.window;
  if (run.window) SetWindowTextA(run.window, Caption.CStr());
  // Lets the new window handle its waiting messages before the passes keep this thread busy.
  PumpMessages();
}

int Finish(const RunState& run) {
  if (run.silent) return kPassesDone;
  // Without a window nothing could post the quit message that ends the final loop: the run
  // offers the restart in a box of its own, as the window would, and ends.
  if (!run.window) {
    OfferRestart(nullptr);
    return kPassesDone;
  }
  HWND window = run.window;
  EnableWindow(GetDlgItem(window, kFinishButton), TRUE);
  SendDlgItemMessageA(window, kFinishButton, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  ShowWindow(GetDlgItem(window, kFinishedText), SW_SHOW);
  SetFocus(GetDlgItem(window, kFinishButton));
  if (AnythingNotRemoved()) {
    EnableWindow(GetDlgItem(window, kDetailsButton), TRUE);
    ShowWindow(GetDlgItem(window, kDetailsText), SW_SHOW);
  }
  FinishReached = true;
  if (EndRequested) {
    LogLine("Finish: ", "the window was closed while the passes ran; the run ends");
    OfferRestart(window);
    return kPassesDone;
  }
  return RunFinalLoop(window);
}

}  // namespace

namespace {

// Start-up, passes and finish; passesDone tells whether the removal passes ran to their end,
// restartNeeded whether they left a restart to be done.
int RunSteps(RunState& run, const ByteString& logPath, bool& passesDone, bool& restartNeeded) {
  char ownPath[MAX_PATH + 1];
  // A path cut at MAX_PATH characters may come without its NUL.
  ownPath[GetModuleFileNameA(nullptr, ownPath, MAX_PATH)] = 0;
  run.ownPath.Assign(ownPath);

  // Why the information cannot be used, if it cannot; the log then names no application.
  const char* unusable = nullptr;
  const int read = ReadUninstallInfo(ownPath, run.block);
  bool bundleOverruns = false;
  if (read == ReadCannotOpen) {
    unusable = kCannotRead;
  } else if (read == ReadCannotAllocate) {
    unusable = kOutOfMemory;
  } else if (!UnwrapLayer(run.block) || !UnwrapLayer(run.block) || run.block.Length() < 2) {
    unusable = kCorruptInformation;
  } else {
    if (!TakeInterfaceBundle(run.block, run.bundle, bundleOverruns)) run.silent = true;
    if (bundleOverruns) unusable = kCorruptInformation;
  }
  if (unusable) {
    run.names.applicationName.Assign("(unknown application)");
    LogHeader(run, logPath);
    return EndWithError(run, unusable);
  }
  if (run.bundle.Length() != 0) {
    ByteString languageBlock;
    BundleBlock(run.bundle, LanguageBlock, languageBlock);
    LoadMessageTable(languageBlock);
  }

  ReadNameLine(run.block, NameLine);
  NameLineParts& names = run.names;
  SplitNameLine(NameLine, names);
  MessageWithName(0, names.applicationName, Caption);
  LogHeader(run, logPath);
  LogLine("Start-up: uninstallation information read");

  if (AnotherRunIsActive(names.applicationName)) {
    LogLine("Start-up ended: ", "another run of this uninstallation is active");
    return kEndedEarly;
  }

  if (!run.silent) {
    ByteString question;
    MessageWithName(1, names.applicationName, question);
    // Only Yes goes on. The box also ends on Escape, Alt+F4 or a close request (IDCANCEL), and
    // on a quit message (which it posts again); none of these is consent.
    const int answer = ShowMessage(nullptr, question.CStr(), MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES) {
      LogLine("Start-up ended: ", answer == IDNO ? "the confirmation was answered No"
                                                 : "the confirmation was not answered");
      return kEndedEarly;
    }
  }

  if (WantsPreUninstallCommand(names)) {
    ByteString command(names.preUninstallCommand);
    DWORD exitCode = 0;
    bool ended = false;
    const int verdict = RunChanges->runAndWait(command.CStr(), &exitCode, &ended);
    if (RunLogActive()) {
      LogItem("Pre-uninstall " PREVIEW_WORDS("command", "command that would run"),
              names.preUninstallCommand);
      const char* const kVetoed = "; the uninstallation is vetoed";
      const char* const kGoesOn = "; the uninstallation goes on";
      LogText("Pre-uninstall command ");
      if (run.preview) {
        LogLine("not run: a preview runs no program, and goes on as if the command let the "
                "uninstallation go on");
      } else if (verdict < 0) {
        LogLine("could not be started", kGoesOn);
      } else if (!ended) {
        LogLine("still running, a quit message ended the wait", kVetoed);
      } else {
        LogText("ended with exit code ");
        LogNumber(exitCode);
        LogLine(verdict == 0 ? kVetoed : kGoesOn);
      }
    }
    if (verdict == 0) return kEndedEarly;
  }

  if (!run.silent) CreateWindowForRun(run);

  SplitUninstallInfo(run.block, run.sections);
  if (!RunRemovalPasses(run)) return kEndedEarly;
  passesDone = true;
  restartNeeded = RestartNeeded;
  return Finish(run);
}

// A preview's report without "/LOG=": "<temporary directory>\<program name>-preview.log". Not
// beside the program: a file there would keep the application's folder from being removed.
void DefaultPreviewLog(ByteString& logPath) {
  char path[MAX_PATH + 1];
  const DWORD length = TempPathSource(MAX_PATH, path);
  logPath.Assign(length != 0 && length < MAX_PATH ? path : "C:\\");
  if (logPath.ByteAt(logPath.Length() - 1) != '\\') logPath.AppendByte('\\');
  path[GetModuleFileNameA(nullptr, path, MAX_PATH)] = 0;
  // The program's name: after the last backslash, up to its last "." unless that starts it.
  char* name = path;
  char* dot = nullptr;
  for (char* at = path; *at; ++at) {
    if (*at == '\\') {
      name = at + 1;
      dot = nullptr;
    } else if (*at == '.') {
      dot = at;
    }
  }
  if (dot && dot != name) *dot = 0;
  logPath.Append(name).Append("-preview.log");
}

// The process's one run and its options. Their strings start empty, as constants, so that
// nothing needs making at the start.
const ByteString::Constant kEmpty = ByteString::kConstant;
Undestroyed<RunState> Run = {{nullptr,
                              false,
                              false,
                              false,
                              ByteString(kEmpty),
                              ByteString(kEmpty),
                              ByteString(kEmpty),
                              {ByteString(kEmpty), ByteString(kEmpty), ByteString(kEmpty),
                               ByteString(kEmpty), ByteString(kEmpty)},
                              {ByteString(kEmpty), ByteString(kEmpty), ByteString(kEmpty)},
                              nullptr}};
Undestroyed<CommandLineOptions> Options = {{false, false, false, ByteString(kEmpty)}};

}  // namespace

int RunUninstallation(HINSTANCE instance) {
  InitCommonControls();
  Caption.Assign(kDefaultCaption);
  RunState& run = Run.object;
  run.instance = instance;
  run.window = nullptr;
  CommandLineOptions& options = Options.object;
  ReadCommandLine(GetCommandLineA(), options);
  run.silent = options.silent;
  run.noRemoveSelf = options.noRemoveSelf;
  run.preview = options.preview;
  ByteString& logPath = options.logPath;
  if (run.preview) {
    // A preview asks nothing and shows nothing: it runs as a silent run.
    run.silent = true;
    RunChanges = &PreviewChanges;
    SetPreviewWording(true);
    if (logPath.Length() == 0) DefaultPreviewLog(logPath);
  }
  // A preview's only outcome is its report: one that cannot be written ends it at once. A
  // run's log that cannot be written changes nothing in the run.
  if (logPath.Length() != 0 && !OpenRunLog(logPath.CStr()) && run.preview) return kEndedEarly;

  bool passesDone = false;
  bool restartNeeded = false;
  const int exitCode = RunSteps(run, logPath, passesDone, restartNeeded);
  LogEnd(exitCode, passesDone, restartNeeded);
  CloseRunLog();
  return exitCode;
}
