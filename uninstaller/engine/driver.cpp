#include "driver.h"

#include <commctrl.h>

#include "engine/message_loop.h"
#include "engine/program_runner.h"
#include "engine/removal_sequence.h"
#include "engine/removal_state.h"
#include "engine/run_state.h"
#include "info/message_table.h"
#include "info/uninstall_info.h"
#include "window/uninstaller_window.h"

ByteString Caption;
ByteString NameLine;

namespace {

const char kDefaultCaption[] = "Velmar Uninstaller";
const char kCannotRead[] = "Couldn't read uninstallation information. Aborting.";
const char kOutOfMemory[] = "Out of memory. Aborting.";
const char kCorrupt[] = "Uninstallation information corrupt. Aborting.";

const int kFinishButton = 55;
const int kDetailsButton = 54;
const int kFinishedText = 71;
const int kDetailsText = 72;

int EndWithError(const RunState& run, const char* text) {
  if (!run.silent) MessageBoxA(nullptr, text, Caption.CStr(), MB_ICONERROR);
  return 0;
}

// A message with its first "%s" replaced by the application name.
void MessageWithName(int32_t id, const ByteString& applicationName, ByteString& out) {
  out.Assign(MessageText(id));
  ByteString name(applicationName);
  FillPlaceholder(out, name.CStr());
}

void ReadCommandLine(RunState& run) {
  ByteString commandLine(GetCommandLineA());
  commandLine.ToUpper();
  run.silent = commandLine.FindText("/SILENT", 0, true) >= 0;
  run.noRemoveSelf = commandLine.FindText("/NOREMOVE", 0, true) >= 0;
}

// The mutex is owned until the process ends; it is never released or closed.
bool AnotherRunIsActive(const ByteString& applicationName) {
  ByteString name("vlrm_");
  name.Append(applicationName);
  name.AppendText("_mutex", 0);
  CreateMutexA(nullptr, TRUE, name.CStr());
  return GetLastError() == ERROR_ALREADY_EXISTS;
}

void CreateWindowForRun(RunState& run) {
  ByteString templateBlock;
  ByteString imagesBlock;
  BundleBlock(run.bundle, TemplateBlock, templateBlock);
  BundleBlock(run.bundle, ImagesBlock, imagesBlock);
  run.window = CreateUninstallerWindow(templateBlock, imagesBlock, run.instance);
  MainWindow = run.window;
  if (run.window) SetWindowTextA(run.window, Caption.CStr());
  PumpMessages();
}

int Finish(const RunState& run) {
  // Without a window nothing could post the quit message that ends the final loop, so such a
  // run ends like a silent one.
  if (run.silent || !run.window) return 1;
  HWND window = run.window;
  EnableWindow(GetDlgItem(window, kFinishButton), TRUE);
  SendDlgItemMessageA(window, kFinishButton, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  ShowWindow(GetDlgItem(window, kFinishedText), SW_SHOW);
  SetFocus(GetDlgItem(window, kFinishButton));
  if (AnythingNotRemoved()) {
    EnableWindow(GetDlgItem(window, kDetailsButton), TRUE);
    ShowWindow(GetDlgItem(window, kDetailsText), SW_SHOW);
  }
  return RunFinalLoop(window);
}

}  // namespace

int RunUninstallation(HINSTANCE instance) {
  InitCommonControls();
  Caption.Assign(kDefaultCaption);
  RunState run;
  run.instance = instance;
  run.window = nullptr;
  ReadCommandLine(run);

  char ownPath[MAX_PATH + 1] = {0};
  GetModuleFileNameA(nullptr, ownPath, MAX_PATH);
  run.ownPath.Assign(ownPath);

  switch (ReadUninstallInfo(ownPath, run.block)) {
    case ReadCannotOpen: return EndWithError(run, kCannotRead);
    case ReadCannotAllocate: return EndWithError(run, kOutOfMemory);
    case ReadOk: break;
  }
  if (!UnwrapLayer(run.block) || !UnwrapLayer(run.block) || run.block.Length() < 2) {
    return EndWithError(run, kCorrupt);
  }

  bool bundleOverruns = false;
  if (!TakeInterfaceBundle(run.block, run.bundle, bundleOverruns)) run.silent = true;
  if (bundleOverruns) return EndWithError(run, kCorrupt);
  if (run.bundle.Length() != 0) {
    ByteString languageBlock;
    BundleBlock(run.bundle, LanguageBlock, languageBlock);
    LoadMessageTable(languageBlock);
  }

  ReadNameLine(run.block, NameLine);
  NameLineParts names;
  SplitNameLine(NameLine, names);
  MessageWithName(0, names.applicationName, Caption);

  if (AnotherRunIsActive(names.applicationName)) return 0;

  if (!run.silent) {
    ByteString question;
    MessageWithName(1, names.applicationName, question);
    if (MessageBoxA(nullptr, question.CStr(), Caption.CStr(), MB_YESNO | MB_ICONQUESTION) == IDNO) {
      return 0;
    }
  }

  if (WantsPreUninstallCommand(names)) {
    ByteString command(names.preUninstallCommand);
    if (RunAndWait(command.CStr()) == 0) return 0;
  }

  if (!run.silent) CreateWindowForRun(run);

  SplitUninstallInfo(run.block, run.sections);
  if (!RunRemovalPasses(run)) return 0;
  return Finish(run);
}
