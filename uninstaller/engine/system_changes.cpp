#include "system_changes.h"

#include "engine/registry_walk.h"
#include "engine/restart_deletion.h"
#include "foundation/file_utils.h"

LONG WINAPI SystemOpenKey(HKEY parent, const PointerList*, const char* name, REGSAM access,
                          HKEY* result) {
  return RegistryOpenKey(parent, name, 0, access, result);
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

BOOL WINAPI SystemScheduleAtRestart(const char* path) {
  return DelayedMove(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

int WINAPI SystemWriteWininit(const ByteString& contents, const char* path) {
  return ReplaceFileContents(contents, path);
}
