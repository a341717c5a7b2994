#include "temp_name_move.h"

// Temporary names tried on a system without the replacing move.
const int kMoveTries = 16;

bool MoveToTempName(const char* path, const char* directory, char* name, FileMove move) {
  for (int tries = 0; tries < kMoveTries; ++tries) {
    if (GetTempFileNameA(directory, "uni", 0, name) == 0) return false;
    if (move(path, name, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) return true;
    DWORD error = GetLastError();
    DeleteFileA(name);  // the reserving file, still the uninstaller's own
    if (error != ERROR_CALL_NOT_IMPLEMENTED) return false;
    if (move(path, name, 0)) return true;
    // A file under the name now is another program's: it stays, and the next name is tried.
    error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) return false;
  }
  return false;
}
