/*
 * Binds each operation of the table to a function that really changes or reads the system.
 * Functions whose signature already fits go in directly, while small adapters supply fixed
 * arguments or casts for the others. Callers reach the table through a pointer that starts out at
 * these real calls.
 */
#include "changes.h"

#include "engine/com_server.h"
#include "engine/temp_name_move.h"
#include "engine/program_runner.h"
#include "engine/system_changes.h"
#include "foundation/file_utils.h"

namespace {

// FALSE lets the copy overwrite an existing target, which a restorable target often is.
BOOL WINAPI SystemCopyFile(const char* from, const char* to) { return CopyFileA(from, to, FALSE); }

BOOL WINAPI SystemMoveUninstaller(const char* ownPath, const char* tempDirectory, char* newPath) {
  return MoveToTempName(ownPath, tempDirectory, newPath);
}

// Any registry type is accepted, so the caller checks type; size must hold the bytes available at
// count on entry.
LONG WINAPI SystemReadCount(HKEY counts, const char* name, DWORD* type, DWORD* count, DWORD* size) {
  return RegQueryValueExA(counts, name, nullptr, type, reinterpret_cast<BYTE*>(count), size);
}

LONG WINAPI SystemWriteCount(HKEY counts, const char* name, DWORD count) {
  return RegSetValueExA(counts, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count),
                        sizeof count);
}

int WINAPI SystemRunAndWait(char* commandLine, unsigned long* exitCode, bool* ended) {
  return RunAndWait(commandLine, exitCode, ended);
}

// Filled by name, at compile time: two operations of one signature cannot trade places unseen.
constexpr ChangeOperations SystemTable() {
  // An operation left unassigned below stays null, and calling it would crash.
  ChangeOperations table = {};
  table.clearReadOnly = ClearReadOnly;
  table.deleteFile = DeleteFileA;
  table.removeDirectory = RemoveDirectoryA;
  table.fileAttributes = GetFileAttributesA;
  table.copyFile = SystemCopyFile;
  table.moveUninstaller = SystemMoveUninstaller;
  table.readCount = SystemReadCount;
  table.writeCount = SystemWriteCount;
  table.deleteCount = RegDeleteValueA;
  table.openKey = SystemOpenKey;
  table.enumEntry = SystemEnumEntry;
  table.deleteValue = SystemDeleteValue;
  table.deleteKey = SystemDeleteKey;
  table.scheduleAtRestart = SystemScheduleAtRestart;
  table.writeWininit = SystemWriteWininit;
  table.unregisterComServer = UnregisterComServer;
  table.runAndWait = SystemRunAndWait;
  return table;
}

}  // namespace

constexpr ChangeOperations SystemChanges = SystemTable();

// Until it is pointed elsewhere, operations called through it change the real system.
const ChangeOperations* RunChanges = &SystemChanges;
