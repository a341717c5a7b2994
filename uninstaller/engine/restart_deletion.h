// Deleting files at the next start of Windows: the system's delayed move where it has one and
// allows it, else, on Windows 95, 98 and ME, a "NUL=" line in the [Rename] section of
// wininit.ini, which they carry out at start-up. The NT family never reads wininit.ini: there a
// refused delayed move leaves the file where it is.
#pragma once

#include <windows.h>

#include "foundation/byte_string.h"

// path: the full long path of an existing file. True when the deletion is scheduled. An
// existing wininit.ini that cannot be read whole is never replaced: the entry is then not
// written, and neither is one for a file that has no short path. The new text takes the place
// of wininit.ini only once it is written whole beside it (ReplaceFileContents); otherwise
// wininit.ini stays as it was and the entries are not scheduled.
bool ScheduleDeleteAtRestart(const ByteString& path);

// The same for ownPath (when given) and then each path of the list (lines followed by CR LF;
// lines of 3 characters or fewer name nothing), with wininit.ini read once and written once for
// all of them. True when a path of the list (not ownPath) was scheduled.
bool ScheduleDeletesAtRestart(const ByteString* ownPath, const ByteString& paths);

// Where the Windows directory is asked for: GetWindowsDirectoryA unless a test keeps wininit.ini
// and the uninstaller's own move away from the real one.
extern UINT(WINAPI* WindowsDirectorySource)(LPSTR buffer, UINT size);
