// Temporary file names, full paths and file attributes.
#pragma once

#include <windows.h>

const DWORD kTempNameBufferSize = 260;

// Fills buffer (kTempNameBufferSize bytes) with the temporary directory followed by "vlt", a
// number counted up from the tick count, and suffix: the first such path that does not exist.
// The name is only tested, not reserved: create the file at once. Returns buffer.
char* MakeTempFileName(char* buffer, const char* suffix);

// Where MakeTempFileName asks for the temporary directory: GetTempPathA unless a test stands in
// for a system that reports none.
extern DWORD(WINAPI* TempPathSource)(DWORD bufferLength, LPSTR buffer);

class ByteString;

// True for a full path: a drive letter, a colon and a backslash, or "\\server\share\". Paths
// from the information block are acted on only when they are full, because anything else would
// be resolved against the current directory.
bool IsFullPath(const ByteString& path);

// Clears FILE_ATTRIBUTE_READONLY of a file or directory, keeping its other attributes.
void ClearReadOnly(const char* path);
