// Temporary file names, system libraries, full paths and file attributes.
#pragma once

#include <windows.h>

const DWORD kTempNameBufferSize = 260;

// Fills buffer (kTempNameBufferSize bytes) with the temporary directory followed by "vlt", a
// number counted up from the tick count, and suffix: the first such path that does not exist.
// The name is only tested, not reserved: create the file with CREATE_NEW, and on
// ERROR_FILE_EXISTS ask again. Returns buffer.
char* MakeTempFileName(char* buffer, const char* suffix);

// Where MakeTempFileName asks for the temporary directory: GetTempPathA unless a test stands in
// for a system that reports none.
extern DWORD(WINAPI* TempPathSource)(DWORD bufferLength, LPSTR buffer);
// How MakeTempFileName tests whether a name is free: GetFileAttributesA unless a test stands in
// for another program that makes a file of that name right after the test.
extern DWORD(WINAPI* TempNameProbe)(LPCSTR path);

// Loads a library from the system directory only. A library that is loaded by its bare name is
// searched for in the program's own folder first, and the uninstaller often runs as a copy in a
// folder that others can write to. Null when it cannot be loaded.
HMODULE LoadSystemLibrary(const char* name);

class ByteString;

// True for a full path: a drive letter, a colon and a backslash, or "\\server\share\". Paths
// from the information block are acted on only when they are full, because anything else would
// be resolved against the current directory.
bool IsFullPath(const ByteString& path);

// True on Windows NT, 2000 and later; false on Windows 95, 98 and ME.
bool IsNtFamily();

// Clears FILE_ATTRIBUTE_READONLY of a file, and with folders also of a directory, keeping its
// other attributes. Returns the attributes as they were (INVALID_FILE_ATTRIBUTES when they
// cannot be read).
DWORD ClearReadOnly(const char* path, bool folders);
