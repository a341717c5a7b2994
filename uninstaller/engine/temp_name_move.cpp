#include "temp_name_move.h"

#include "foundation/file_utils.h"

namespace {

// Temporary names tried on a system without the replacing move.
const int kMoveTries = 16;

// Only the NT family has the replacing move (looked up at run time: Windows 95 lacks it).
BOOL WINAPI SystemTempNameMove(LPCSTR existing, LPCSTR newName, DWORD flags) {
  if (!flags) return MoveFileA(existing, newName);
  typedef BOOL(WINAPI * MoveFileExFunction)(LPCSTR, LPCSTR, DWORD);
  const MoveFileExFunction moveFileEx =
      !IsNtFamily() ? nullptr
                    : reinterpret_cast<MoveFileExFunction>(
                          reinterpret_cast<void*>(KernelFunction("MoveFileExA")));
  if (!moveFileEx) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
  }
  return moveFileEx(existing, newName, flags);
}

}  // namespace

BOOL(WINAPI* TempNameMove)(LPCSTR, LPCSTR, DWORD) = SystemTempNameMove;

bool MoveToTempName(const char* path, const char* directory, char* name) {
  for (int tries = 0; tries < kMoveTries; ++tries) {
    if (GetTempFileNameA(directory, "uni", 0, name) == 0) return false;
    if (TempNameMove(path, name, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) return true;
    DWORD error = GetLastError();
    DeleteFileA(name);  // the reserving file, still the uninstaller's own
    if (error != ERROR_CALL_NOT_IMPLEMENTED) return false;
    if (TempNameMove(path, name, 0)) return true;
    // A file under the name now is another program's: it stays, and the next name is tried.
    error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) return false;
  }
  return false;
}
