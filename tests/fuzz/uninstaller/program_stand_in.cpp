// The parts of the uninstaller that the fuzz build leaves out (the driver, the message loop,
// the window procedure) but that the readers' files refer to.
#include <windows.h>

#include "engine/changes.h"
#include "engine/driver.h"
#include "engine/registry_walk.h"
#include "engine/restart_deletion.h"
#include "engine/message_loop.h"
#include "window/template_window_proc.h"

ByteString Caption("Velmar Uninstaller");
const char kCorruptInformation[] = "Uninstallation information corrupt. Aborting.";
HWND MainWindow = nullptr;

void ShowStepMarker(int) {}

LRESULT CALLBACK TemplateWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

// The changes that the fuzzed readers make go to the stand-in's registry and files.
namespace {

LONG OpenKey(HKEY parent, const PointerList*, const char* name, REGSAM access, HKEY* result) {
  return RegistryOpenKey(parent, name, 0, access, result);
}
LONG EnumEntry(HKEY key, const PointerList*, bool values, DWORD index, char* name, DWORD* size) {
  return values ? RegEnumValueA(key, index, name, size, nullptr, nullptr, nullptr, nullptr)
                : RegEnumKeyExA(key, index, name, size, nullptr, nullptr, nullptr, nullptr);
}
LONG DeleteValue(HKEY key, const PointerList*, const char* name) {
  return RegDeleteValueA(key, name);
}
LONG DeleteKey(HKEY parent, const PointerList*, const char* name) {
  return RegDeleteKeyA(parent, name);
}
BOOL ScheduleAtRestart(const char* path) {
  return DelayedMove(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}
int WriteWininit(const ByteString& contents, const char* path) {
  return contents.WriteToFile(path);
}

ChangeOperations FuzzedChanges() {
  ChangeOperations changes = {};
  changes.openKey = OpenKey;
  changes.enumEntry = EnumEntry;
  changes.deleteValue = DeleteValue;
  changes.deleteKey = DeleteKey;
  changes.scheduleAtRestart = ScheduleAtRestart;
  changes.writeWininit = WriteWininit;
  return changes;
}

const ChangeOperations StandInChanges = FuzzedChanges();

}  // namespace

const ChangeOperations* RunChanges = &StandInChanges;
