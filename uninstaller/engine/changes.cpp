#include "changes.h"

#include "engine/com_server.h"
#include "engine/temp_name_move.h"
#include "engine/program_runner.h"
#include "engine/system_changes.h"
#include "foundation/file_utils.h"

namespace {

// The struct's operations are plain functions; the system's are WINAPI.
BOOL SystemDeleteFile(const char* path) { return DeleteFileA(path); }
BOOL SystemRemoveDirectory(const char* path) { return RemoveDirectoryA(path); }
DWORD SystemFileAttributes(const char* path) { return GetFileAttributesA(path); }
LONG SystemDeleteCount(HKEY counts, const char* name) { return RegDeleteValueA(counts, name); }

BOOL SystemCopyFile(const char* from, const char* to) { return CopyFileA(from, to, FALSE); }

BOOL SystemMoveUninstaller(const char* ownPath, const char* tempDirectory, char* newPath) {
  return MoveToTempName(ownPath, tempDirectory, newPath);
}

LONG SystemReadCount(HKEY counts, const char* name, DWORD* type, DWORD* count, DWORD* size) {
  return RegQueryValueExA(counts, name, nullptr, type, reinterpret_cast<BYTE*>(count), size);
}

LONG SystemWriteCount(HKEY counts, const char* name, DWORD count) {
  return RegSetValueExA(counts, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count),
                        sizeof count);
}

int SystemRunAndWait(char* commandLine, unsigned long* exitCode, bool* ended) {
  return RunAndWait(commandLine, exitCode, ended);
}

}  // namespace

const ChangeOperations SystemChanges = {
    ClearReadOnly,     SystemDeleteFile,        SystemRemoveDirectory, SystemFileAttributes,
    SystemCopyFile,    SystemMoveUninstaller,   SystemReadCount,       SystemWriteCount,
    SystemDeleteCount, SystemOpenKey,           SystemEnumEntry,       SystemDeleteValue,
    SystemDeleteKey,   SystemScheduleAtRestart, SystemWriteWininit,    UnregisterComServer,
    SystemRunAndWait,
};

const ChangeOperations* RunChanges = &SystemChanges;
