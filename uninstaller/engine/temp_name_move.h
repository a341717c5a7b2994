// The uninstaller's move of its own file onto a temporary name.
#pragma once

#include <windows.h>

// A move of a file onto a new name: with MOVEFILE_REPLACE_EXISTING the replacing move, which
// fails with ERROR_CALL_NOT_IMPLEMENTED where the system lacks it; without flags MoveFileA's.
typedef BOOL(WINAPI* FileMove)(LPCSTR existing, LPCSTR newName, DWORD flags);

// Moves the file at path onto a new temporary name in directory, written to name
// (kTempNameBufferSize bytes), by move; false when it stays where it is. The system's change
// operations hand in the system's move; a test hands in one that stands in for another program
// taking the name before the move.
bool MoveToTempName(const char* path, const char* directory, char* name, FileMove move);
