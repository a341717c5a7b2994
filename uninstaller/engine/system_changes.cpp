// The change operations of a real run: the system's own calls, every one of them here.
#include "engine/changes.h"

#include "engine/com_server.h"
#include "engine/program_runner.h"
#include "engine/temp_name_move.h"
#include "foundation/file_utils.h"

namespace {

// MoveFileExA, looked up at run time: Windows 95 lacks it.
FileMove LookedUpMoveFileEx() {
  return reinterpret_cast<FileMove>(reinterpret_cast<void*>(KernelFunction("MoveFileExA")));
}

BOOL WINAPI SystemCopyFile(const char* from, const char* to) { return CopyFileA(from, to, FALSE); }

// Only the NT family has the replacing move.
BOOL WINAPI SystemTempNameMove(LPCSTR existing, LPCSTR newName, DWORD flags) {
  if (!flags) return MoveFileA(existing, newName);
  const FileMove moveFileEx = IsNtFamily() ? LookedUpMoveFileEx() : nullptr;
  if (!moveFileEx) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
  }
  return moveFileEx(existing, newName, flags);
}

BOOL WINAPI SystemMoveUninstaller(const char* ownPath, const char* tempDirectory, char* newPath) {
  return MoveToTempName(ownPath, tempDirectory, newPath, SystemTempNameMove);
}

LONG WINAPI SystemReadCount(HKEY counts, const char* name, DWORD* type, DWORD* count, DWORD* size) {
  return RegQueryValueExA(counts, name, nullptr, type, reinterpret_cast<BYTE*>(count), size);
}

LONG WINAPI SystemWriteCount(HKEY counts, const char* name, DWORD count) {
  return RegSetValueExA(counts, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count),
                        sizeof count);
}

LONG WINAPI SystemOpenKey(HKEY parent, const PointerList*, const char* name, REGSAM access,
                          HKEY* result) {
  return RegOpenKeyExA(parent, name, 0, access, result);
}

LONG WINAPI SystemEnumEntry(HKEY key, const PointerList*, bool values, DWORD index, char* name,
                            DWORD* size) {
  return values ? RegEnumValueA(key, index, name, size, nullptr, nullptr, nullptr, nullptr)
                : RegEnumKeyExA(key, index, name, size, nullptr, nullptr, nullptr, nullptr);
}

LONG WINAPI SystemDeleteValue(HKEY key, const PointerList*, const char* name) {
  return RegDeleteValueA(key, name);
}

LONG WINAPI SystemDeleteKey(HKEY parent, const PointerList*, const char* name) {
  return RegDeleteKeyA(parent, name);
}

// Windows 95, 98 and ME do not make the delayed move: their MoveFileExA fails where it exists
// at all, so it is looked up at run time, and a failure leads to wininit.ini.
BOOL WINAPI SystemScheduleAtRestart(const char* path) {
  const FileMove moveFileEx = LookedUpMoveFileEx();
  return moveFileEx && moveFileEx(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

int WINAPI SystemWriteWininit(const ByteString& contents, const char* path) {
  return ReplaceFileContents(contents, path);
}

int WINAPI SystemRunAndWait(char* commandLine, unsigned long* exitCode, bool* ended) {
  return RunAndWait(commandLine, exitCode, ended);
}

// Filled by name, at compile time: two operations of one signature cannot trade places unseen.
constexpr ChangeOperations SystemTable() {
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

ChangeOperations SystemChanges = SystemTable();

const ChangeOperations* RunChanges = &SystemChanges;
