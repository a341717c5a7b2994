#include "restart_deletion.h"

#include <string.h>

#include "engine/changes.h"
#include "engine/run_log.h"
#include "foundation/file_utils.h"

namespace {

const char kRenameHeader[] = "[Rename]";
const DWORD kPathBufferSize = 260;

// Windows 95, 98 and ME do not make the delayed move: their MoveFileExA fails where it exists
// at all, so it is looked up at run time, and a failure leads to wininit.ini.
BOOL WINAPI SystemDelayedMove(LPCSTR existing, LPCSTR newName, DWORD flags) {
  typedef BOOL(WINAPI * MoveFileExFunction)(LPCSTR, LPCSTR, DWORD);
  const MoveFileExFunction moveFileEx = reinterpret_cast<MoveFileExFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("KERNEL32.DLL"), "MoveFileExA")));
  return moveFileEx && moveFileEx(existing, newName, flags);
}

// False when the system gave no short path: the entry then names no file.
bool AppendShortPath(ByteString& text, ByteString& path) {
  char shortPath[kPathBufferSize];
  for (char& c : shortPath) c = 0;
  // A path that does not fit leaves the buffer empty rather than cut.
  if (GetShortPathNameA(path.CStr(), shortPath, kPathBufferSize) >= kPathBufferSize) {
    shortPath[0] = 0;
  }
  shortPath[kPathBufferSize - 1] = 0;
  text.AppendText(shortPath, 0);
  return shortPath[0] != 0;
}

bool InitFilePath(ByteString& out) {
  char directory[kPathBufferSize + 1];
  const UINT length = WindowsDirectorySource(directory, kPathBufferSize);
  if (length == 0 || length >= kPathBufferSize) return false;
  out.Assign(directory);
  if (out.ByteAt(out.Length() - 1) != '\\') out.AppendByte('\\');
  out.AppendText("wininit.ini", 0);
  return true;
}

// Logs that the path's deletion could not be scheduled, and why (", no short path"); false.
bool NotScheduled(const char* why, const ByteString& path) {
  LogText("Deletion at restart could not be scheduled");
  LogItem(why, path);
  return false;
}

// Logs the outcome of writing wininit.ini; true when it was written whole.
bool WininitWritten(int written, const ByteString& path) {
  if (written != FileWrittenWhole) {
    return NotScheduled(", wininit.ini " PREVIEW_WORDS("not", "could not be") " written", path);
  }
  LogItem(PREVIEW_WORDS("Deletion at restart scheduled in", "Would be deleted at restart, by")
          " wininit.ini",
          path);
  return true;
}

}  // namespace

BOOL(WINAPI* DelayedMove)(LPCSTR, LPCSTR, DWORD) = SystemDelayedMove;
UINT(WINAPI* WindowsDirectorySource)(LPSTR, UINT) = GetWindowsDirectoryA;

bool ScheduleDeleteAtRestart(const ByteString& path) {
  ByteString file(path);
  if (RunChanges->scheduleAtRestart(file.CStr())) {
    LogItem(PREVIEW_WORDS("Deletion at restart scheduled",
                          "Would be deleted at restart,") " by delayed move",
            path);
    return true;
  }
  if (IsNtFamily()) {
    return NotScheduled(", the delayed move " PREVIEW_WORDS("was", "would be") " refused", path);
  }

  ByteString entry("NUL=");
  if (!AppendShortPath(entry, file)) {
    return NotScheduled(", no short path", path);
  }
  ByteString iniPath;
  if (!InitFilePath(iniPath)) {
    return NotScheduled("", path);
  }
  ByteString contents;
  const int read = contents.ReadFromFile(iniPath.CStr(), 0, 0);
  const DWORD error = GetLastError();
  if (read == FileReadNothing ||
      (read == FileReadCannotOpen &&
       (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND))) {
    // No file yet, or an empty one: it holds nothing to keep.
    contents.Assign(kRenameHeader);
    contents.AppendText("\r\n", 0);
    contents.Append(entry);
    return WininitWritten(RunChanges->writeWininit(contents, iniPath.CStr()), path);
  }
  if (read != FileReadWhole) {
    // Written back, a file that was not read whole would lose other programs' entries.
    return NotScheduled(", wininit.ini could not be read", path);
  }

  bool headerFound = false;
  bool present = false;
  uint32_t insertAt = 0;
  int32_t cursor = 0;
  ByteString line;
  while (contents.IsValidIndex(cursor)) {
    contents.ReadLine(&cursor, line, false);
    if (line.Equals(kRenameHeader, false)) {
      headerFound = true;
      insertAt = static_cast<uint32_t>(cursor);
    }
    if (headerFound && line.Equals(entry, true)) present = true;
  }
  if (!headerFound) {
    contents.AppendText("\r\n[Rename]\r\n", 0);
    insertAt = contents.Length();
  } else if (!present && insertAt == contents.Length() &&
             !(contents.ByteAt(insertAt - 2) == '\r' && contents.ByteAt(insertAt - 1) == '\n')) {
    // The header is the last line and has no CR LF: the entry still needs a line of its own.
    contents.AppendText("\r\n", 0);
    insertAt = contents.Length();
  }
  if (!present) {
    entry.AppendText("\r\n", 0);
    contents.InsertText(reinterpret_cast<const char*>(entry.Data()), insertAt, entry.Length());
  }
  return WininitWritten(RunChanges->writeWininit(contents, iniPath.CStr()), path);
}
