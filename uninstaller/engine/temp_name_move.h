// The uninstaller's move of its own file onto a temporary name.
#pragma once

#include <windows.h>

// The moves of MoveOutOfTheWay: with MOVEFILE_REPLACE_EXISTING the NT family's MoveFileExA
// (elsewhere it fails with ERROR_CALL_NOT_IMPLEMENTED), without flags MoveFileA. A test stands
// in for another program that takes the name before the move.
extern BOOL(WINAPI* TempNameMove)(LPCSTR existing, LPCSTR newName, DWORD flags);

// The system's move of MoveOutOfTheWay: moves the file at path onto a new temporary name in
// directory, written to name (kTempNameBufferSize bytes); false when it stays where it is.
bool MoveToTempName(const char* path, const char* directory, char* name);
