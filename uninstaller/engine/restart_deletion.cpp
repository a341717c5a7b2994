#include "restart_deletion.h"

#include <string.h>

#include "engine/changes.h"
#include "engine/run_log.h"
#include "foundation/file_utils.h"
#include "foundation/path_set.h"

namespace {

const char kRenameHeader[] = "[Rename]";
// The header as a new section's lines, after a line end; a new file starts with the header.
const char kRenameSection[] = "\r\n[Rename]\r\n";
const char* const kNewFile = kRenameSection + 2;
const DWORD kPathBufferSize = 260;

// False when the system gave no short path: the entry then names no file.
bool AppendShortPath(ByteString& text, ByteString& path) {
  char shortPath[kPathBufferSize];
  // A path that does not fit leaves the buffer empty rather than cut.
  const DWORD length = GetShortPathNameA(path.CStr(), shortPath, kPathBufferSize);
  if (length == 0 || length >= kPathBufferSize) shortPath[0] = 0;
  text.Append(shortPath);
  return shortPath[0] != 0;
}

bool InitFilePath(ByteString& out) {
  char directory[kPathBufferSize + 1];
  const UINT length = WindowsDirectorySource(directory, kPathBufferSize);
  if (length == 0 || length >= kPathBufferSize) return false;
  out.Assign(directory);
  if (out.ByteAt(out.Length() - 1) != '\\') out.AppendByte('\\');
  out.Append("wininit.ini");
  return true;
}

// The start of the line for a deletion at restart that is scheduled, before how.
const char kScheduled[] =
    PREVIEW_WORDS("Deletion at restart scheduled", "Would be deleted at restart,");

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
  LogText(kScheduled);
  LogItem(PREVIEW_WORDS(" in", " by") " wininit.ini", path);
  return true;
}

// One run's entries for wininit.ini: the file is read at the first entry that needs it and
// written once, after the last, with every new entry right after its last [Rename] header, the
// latest first, as one entry after another would leave it. Until then the new entries wait at
// the end of the file's text, each followed by CR LF.
class WininitEdit {
public:
  // True when the entry waits for Write; false when its outcome is logged now. listed tells
  // whether the entry counts for the result of Write.
  bool Add(const ByteString& path, ByteString& entry, bool listed);
  // Writes the file when an entry waits; true when a listed entry was scheduled.
  bool Write();

private:
  enum State { NotRead, NoPath, Unreadable, Ready };
  void Read();
  State state_ = NotRead;
  ByteString iniPath_;
  ByteString contents_;  // the file's text as it will be written, then the new entries
  ByteString waiting_;   // the paths whose entries wait for Write, each followed by CR LF
  // The lines that count for the duplicate check: those after the file's first [Rename]
  // header, and the new entries.
  PathSet lines_{false};
  uint32_t fileEnd_ = 0;   // where the new entries start in contents_
  uint32_t insertAt_ = 0;  // where Write puts them: after the last header
  bool needsLineEnd_ = false;  // the header is the file's last line, without CR LF
  bool fresh_ = false;         // a new file, whose last entry has no CR LF
  bool listed_ = false;        // a listed entry waits
};

void WininitEdit::Read() {
  if (!InitFilePath(iniPath_)) {
    state_ = NoPath;
    return;
  }
  const int read = contents_.ReadFromFile(iniPath_.CStr(), 0, 0);
  const DWORD error = GetLastError();
  state_ = Ready;
  if (read == FileReadNothing ||
      (read == FileReadCannotOpen &&
       (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND))) {
    // No file yet, or an empty one: it holds nothing to keep.
    contents_.Assign(kNewFile);
    insertAt_ = fileEnd_ = contents_.Length();
    fresh_ = true;
    return;
  }
  if (read != FileReadWhole) {
    // Written back, a file that was not read whole would lose other programs' entries.
    state_ = Unreadable;
    return;
  }
  // Every entry starts with "NUL=", so only the lines after the first header can equal one.
  bool headerFound = false;
  int32_t cursor = 0;
  ByteString line;
  while (contents_.IsValidIndex(cursor)) {
    const uint32_t start = static_cast<uint32_t>(cursor);
    contents_.ReadLine(&cursor, line, false);
    if (headerFound) {
      ByteString bytes;
      bytes.Borrow(contents_, start, line.Length());
      bool added = false;
      lines_.Add(bytes, 0, added);
    }
    if (line.Equals(kRenameHeader, false)) {
      headerFound = true;
      insertAt_ = static_cast<uint32_t>(cursor);
    }
  }
  if (!headerFound) {
    contents_.Append(kRenameSection);
    insertAt_ = contents_.Length();
  } else if (insertAt_ == contents_.Length() &&
             !(contents_.ByteAt(insertAt_ - 2) == '\r' && contents_.ByteAt(insertAt_ - 1) == '\n')) {
    needsLineEnd_ = true;
  }
  fileEnd_ = contents_.Length();
}

bool WininitEdit::Add(const ByteString& path, ByteString& entry, bool listed) {
  if (state_ == NotRead) Read();
  if (state_ != Ready) {
    NotScheduled(state_ == NoPath ? "" : ", wininit.ini could not be read", path);
    return false;
  }
  // An entry that the file or this run has already is not written twice.
  bool added = false;
  if (!lines_.Add(entry, 0, added) || added) contents_.AppendLine(entry);
  waiting_.AppendLine(path);
  if (listed) listed_ = true;
  return true;
}

bool WininitEdit::Write() {
  if (waiting_.Length() == 0) return false;
  if (contents_.Length() != fileEnd_) {
    // The latest entry first, each just after the header: one pass from the end of the list.
    ByteString entries;
    const uint8_t* text = contents_.Data();
    for (uint32_t end = contents_.Length(); end > fileEnd_;) {
      uint32_t begin = end - 2;
      while (begin > fileEnd_ && text[begin - 1] != '\n') --begin;
      entries.AppendText(reinterpret_cast<const char*>(text + begin), end - begin);
      end = begin;
    }
    contents_.SetLength(fileEnd_);
    if (needsLineEnd_) {
      contents_.AppendText("\r\n", 2);
      insertAt_ = contents_.Length();
    }
    contents_.InsertText(reinterpret_cast<const char*>(entries.Data()), insertAt_,
                         entries.Length());
    if (fresh_) contents_.SetLength(contents_.Length() - 2);
  }
  const int written = RunChanges->writeWininit(contents_, iniPath_.CStr());
  int32_t cursor = 0;
  ByteString path;
  while (waiting_.IsValidIndex(cursor)) {
    waiting_.ReadLine(&cursor, path, true);
    WininitWritten(written, path);
  }
  return written == FileWrittenWhole && listed_;
}

// Schedules one path: true when the delayed move took it. An entry for wininit.ini goes to
// edit.
bool Schedule(const ByteString& path, WininitEdit& edit, bool listed) {
  ByteString file(path);
  if (RunChanges->scheduleAtRestart(file.CStr())) {
    LogText(kScheduled);
    LogItem(" by delayed move", path);
    return true;
  }
  if (IsNtFamily()) {
    return NotScheduled(", the delayed move " PREVIEW_WORDS("was", "would be") " refused", path);
  }
  ByteString entry("NUL=");
  if (!AppendShortPath(entry, file)) {
    return NotScheduled(", no short path", path);
  }
  edit.Add(path, entry, listed);
  return false;
}

}  // namespace

UINT(WINAPI* WindowsDirectorySource)(LPSTR, UINT) = GetWindowsDirectoryA;

bool ScheduleDeleteAtRestart(const ByteString& path) {
  WininitEdit edit;
  return Schedule(path, edit, true) || edit.Write();
}

bool ScheduleDeletesAtRestart(const ByteString* ownPath, const ByteString& paths) {
  WininitEdit edit;
  bool scheduled = false;
  if (ownPath) Schedule(*ownPath, edit, false);
  int32_t cursor = 0;
  ByteString path;
  while (paths.IsValidIndex(cursor)) {
    paths.ReadLine(&cursor, path, false);
    if (path.Length() > 3 && Schedule(path, edit, true)) scheduled = true;
  }
  if (edit.Write()) scheduled = true;
  return scheduled;
}
