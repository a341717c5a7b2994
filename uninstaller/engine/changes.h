// Every change that the removal passes make to the system goes through RunChanges: the system's
// own calls in a real run, a record of what would be done in a preview (preview_changes.h).
// The queries whose answers a preview's own records can change (is the file still there, what
// is left in a key, what a count is now) go through it too, so that each later decision sees
// the state that the changes before it would have left.
//
// Every operation answers as the system call it stands for: the same results, and the same
// last error where the system sets one. The operations are called as the system's functions
// are, so that a system function of the same form is an operation itself.
#pragma once

#include <windows.h>

#include "foundation/byte_string.h"
#include "foundation/pointer_list.h"

struct ChangeOperations {
  // Files and folders, by full path.
  // Clears the read-only attribute of a file, and with folders also of a folder; answers the
  // attributes it found (INVALID_FILE_ATTRIBUTES when none).
  DWORD(WINAPI* clearReadOnly)(const char* path, bool folders);
  BOOL(WINAPI* deleteFile)(const char* path);
  BOOL(WINAPI* removeDirectory)(const char* path);
  DWORD(WINAPI* fileAttributes)(const char* path);
  BOOL(WINAPI* copyFile)(const char* from, const char* to);  // a backup over its target
  // Moves the uninstaller's own file to a new temporary name in the directory; newPath
  // (kTempNameBufferSize bytes) receives the name.
  BOOL(WINAPI* moveUninstaller)(const char* ownPath, const char* tempDirectory, char* newPath);

  // The shared-file counts, in the open reference-count key; a count is a REG_DWORD.
  LONG(WINAPI* readCount)(HKEY counts, const char* name, DWORD* type, DWORD* count, DWORD* size);
  LONG(WINAPI* writeCount)(HKEY counts, const char* name, DWORD count);
  LONG(WINAPI* deleteCount)(HKEY counts, const char* name);

  // Recorded registry keys. path: the key's path stack (the root's name first, the key itself
  // last); null where a caller walks without one, and the key is then only what the system
  // says. openKey: name below parent, path its own; enumEntry, deleteValue: at the key of path;
  // deleteKey: name below parent, path the key to delete.
  LONG(WINAPI* openKey)(HKEY parent, const PointerList* path, const char* name, REGSAM access,
                        HKEY* result);
  LONG(WINAPI* enumEntry)(HKEY key, const PointerList* path, bool values, DWORD index,
                          char* name, DWORD* size);
  LONG(WINAPI* deleteValue)(HKEY key, const PointerList* path, const char* name);
  LONG(WINAPI* deleteKey)(HKEY parent, const PointerList* path, const char* name);

  // Deletion at the next start of Windows: the delayed move of a file, and wininit.ini replaced
  // by the new contents whole, or else left as it was (a FileWriteResult).
  BOOL(WINAPI* scheduleAtRestart)(const char* path);
  int(WINAPI* writeWininit)(const ByteString& contents, const char* path);

  // Programs: a COM server's unregistration (com_server.h) and the pre-uninstall command
  // (program_runner.h).
  bool(WINAPI* unregisterComServer)(const char* path);
  int(WINAPI* runAndWait)(char* commandLine, unsigned long* exitCode, bool* ended);
};

// The system's calls (system_changes.cpp), which a preview also reads the system through. A test
// replaces entries of it to stand in for what Wine cannot do: a registry that refuses access, a
// refused delayed move, another program that takes a name first.
extern ChangeOperations SystemChanges;
// What the passes call: SystemChanges unless the run is a preview.
extern const ChangeOperations* RunChanges;
