// Temporary file names, a file's contents replaced whole, system libraries, full paths and file
// attributes.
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

class ByteString;

// Fills buffer (kTempNameBufferSize bytes) with the folder of path (up to its last backslash,
// which a single-byte file name makes the one before the name), "vlt" and a number as
// MakeTempFileName counts it: the first such path that does not exist. False when path has no
// backslash or the name would not fit.
bool MakeNameBeside(char* buffer, const char* path);

// Puts contents in place of the file at path, whole or not at all. Windows 95, 98 and ME have no
// move that replaces a file, so plain renames do it, in an order that keeps the old contents
// whole, at path or beside it, until the new ones are whole at path:
//   1. the contents are written to a new file beside it (MakeNameBeside, created with
//      CREATE_NEW), every byte of them, flushed and closed;
//   2. the new file is renamed to path, which succeeds only where no file is there;
//   3. otherwise the old file is renamed to a second free name beside it, the new file is
//      renamed to path, and when that fails, the old file is renamed back;
//   4. the old file is deleted.
// A new file that was not written whole, or that could not take the name, is deleted; one
// whose name another program took first is that program's, and is left alone. A
// FileWriteResult: FileWrittenWhole only when the new contents are at path.
int ReplaceFileContents(const ByteString& contents, const char* path);

// The calls of ReplaceFileContents that Wine cannot make fail: the write of the new file
// (ByteString::WriteToFile with CREATE_NEW, which a full disk leaves short) and the renames
// (MoveFileA). A test stands in for them.
extern int (*NewFileWrite)(const ByteString& contents, const char* path);
extern BOOL(WINAPI* ReplacementRename)(LPCSTR existing, LPCSTR newName);

// Loads a library from the system directory only. A library that is loaded by its bare name is
// searched for in the program's own folder first, and the uninstaller often runs as a copy in a
// folder that others can write to. Null when it cannot be loaded.
HMODULE LoadSystemLibrary(const char* name);

// A function of KERNEL32.DLL that not every system has, looked up by name; null where it is
// missing.
FARPROC KernelFunction(const char* name);

// Keeps the libraries that the process loads by bare name from coming out of the program's
// folder, for the system's own libraries as for the program's: the search is limited to the
// system directory where the system can (SetDefaultDllDirectories), else the current directory
// is taken out of it (SetDllDirectoryA), both looked up at run time; then the libraries that
// the common controls and the shell load by name are loaded from the system directory, so that
// their later loads find them loaded. A library the system lacks is left out. Called at the
// start, before anything else loads a library.
void RestrictLibrarySearch();

// True for a full path: a drive letter, a colon and a backslash, or "\\server\share\". Paths
// from the information block are acted on only when they are full, because anything else would
// be resolved against the current directory.
bool IsFullPath(const ByteString& path);

// True on Windows NT, 2000 and later; false on Windows 95, 98 and ME.
bool IsNtFamily();

// Clears FILE_ATTRIBUTE_READONLY of a file, and with folders also of a directory, keeping its
// other attributes. Returns the attributes as they were (INVALID_FILE_ATTRIBUTES when they
// cannot be read).
DWORD WINAPI ClearReadOnly(const char* path, bool folders);
