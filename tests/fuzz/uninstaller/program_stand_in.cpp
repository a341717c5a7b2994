// The parts of the uninstaller that the fuzz build leaves out (the driver, the message loop,
// the window procedure) but that the readers' files refer to.
#include <windows.h>

#include "engine/changes.h"
#include "engine/message_loop.h"
#include "engine/registry_walk.h"
#include "engine/restart_deletion.h"
#include "engine/run_texts.h"
#include "engine/system_changes.h"
#include "window/template_window_proc.h"

ByteString Caption("Velmar Uninstaller");
const char kCorruptInformation[] = "Uninstallation information corrupt. Aborting.";
HWND MainWindow = nullptr;

int ShowMessage(HWND owner, const char* text, UINT style) {
  return MessageBoxA(owner, text, Caption.CStr(), style);
}

void ShowStepMarker(int) {}

LRESULT CALLBACK TemplateWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

// The changes that the fuzzed readers make go, through the system's own calls, to the
// stand-in's registry and files.
namespace {

ChangeOperations FuzzedChanges() {
  ChangeOperations changes = {};
  changes.openKey = SystemOpenKey;
  changes.enumEntry = SystemEnumEntry;
  changes.deleteValue = SystemDeleteValue;
  changes.deleteKey = SystemDeleteKey;
  changes.scheduleAtRestart = SystemScheduleAtRestart;
  changes.writeWininit = SystemWriteWininit;
  return changes;
}

const ChangeOperations StandInChanges = FuzzedChanges();

}  // namespace

const ChangeOperations* RunChanges = &StandInChanges;
