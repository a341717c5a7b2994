#include "run_log.h"

#include <windows.h>

#include <string.h>

#include "foundation/handle_owners.h"

namespace {

// Lines collect here and go to the file a buffer at a time, not one system call per piece.
const uint32_t kBufferSize = 4096;
char Buffer[kBufferSize];
uint32_t Buffered = 0;
HandleOwner File;  // closed when a write fails: the log ends there

// Pairs of a real run's text and a preview's, each ended by a NUL; an empty text ends the
// table. A preview text that starts with '+' takes the line's note.
const char kPreviewTexts[] =
    "Uninstalling \"\0Previewing the uninstallation of \"\0"
    "Pre-uninstall command\0Pre-uninstall command that would run\0"
    "Registry check: the Registry section is damaged; the uninstallation ends\0"
    "Registry check: the Registry section is damaged; the uninstallation would end\0"
    "Registry check: access to a recorded key is denied; the uninstallation ends\0"
    "Registry check: access to a recorded key is denied; the uninstallation would end\0"
    "Shared files not released: the reference counts cannot be opened\0"
    "Shared files would not be released: the reference counts cannot be opened\0"
    "Shared file line skipped, not a full path\0"
    "Shared file line would be skipped, not a full path\0"
    "Shared file left alone, its count is no 4-byte number\0"
    "Shared file would be left alone, its count is no 4-byte number\0"
    "Shared file kept\0+Shared file would stay\0"
    ", count now \0, count would become \0"
    "Shared file missing, its count removed\0Shared file missing, its count would be removed\0"
    "Shared COM server unregistered\0Shared COM server would be unregistered\0"
    "Shared COM server could not be unregistered, its file and count kept\0"
    "+Shared COM server could not be unregistered, its file and count would stay\0"
    "Shared file could not be removed, its count kept\0"
    "+Shared file could not be removed, it and its count would stay\0"
    "Shared file removed\0+Shared file would be removed\0"
    "Backup line skipped, not a full path\0Backup line would be skipped, not a full path\0"
    "Backup discarded\0Backup would be discarded\0"
    "Backup copy could not be deleted\0+Backup copy could not be deleted, it would stay\0"
    "File line skipped, not a full path\0File line would be skipped, not a full path\0"
    "File kept, a backup's target that was there before the installation\0"
    "File would stay, a backup's target that was there before the installation\0"
    "File removed\0+File would be removed\0"
    "File in use, left for deletion at restart\0"
    "+File would stay, in use; left for deletion at restart\0"
    "File could not be removed\0+File could not be removed, it would stay\0"
    "Uninstaller moved out of the application's folder: \0"
    "Uninstaller would be moved out of the application's folder: \0"
    "Uninstaller not moved, it lies in the Windows directory\0"
    "Uninstaller would not be moved, it lies in the Windows directory\0"
    "Folder line skipped, not a full path\0Folder line would be skipped, not a full path\0"
    "Folder removed\0Folder would be removed\0"
    "Folder not removed, not empty\0+Folder would stay, not empty\0"
    "Folder could not be removed\0+Folder could not be removed, it would stay\0"
    "Registry value kept by its action\0Registry value would stay by its action\0"
    "Registry value removed\0Registry value would be removed\0"
    "Registry value could not be removed\0Registry value could not be removed, it would stay\0"
    "Registry entry with an empty name skipped below\0"
    "Registry entry with an empty name would be skipped below\0"
    "Registry key kept by its flags\0Registry key would stay by its flags\0"
    "Registry key removed\0Registry key would be removed\0"
    "Registry key not removed\0+Registry key would stay\0"
    "Deletion at restart scheduled by delayed move\0Would be deleted at restart, by delayed move\0"
    "Deletion at restart scheduled in wininit.ini\0Would be deleted at restart, by wininit.ini\0"
    "Deletion at restart could not be scheduled, the delayed move was refused\0"
    "Deletion at restart could not be scheduled, the delayed move would be refused\0"
    "Deletion at restart could not be scheduled, wininit.ini not written\0"
    "Deletion at restart could not be scheduled, wininit.ini could not be written\0"
    " files not removed, \0 files would not be removed, \0"
    " folders not removed, \0 folders would not be removed, \0"
    " keys not removed; restart needed: \0 keys would not be removed; restart would be needed: \0";

bool Preview = false;
bool NoteWanted = false;  // the line written takes the note
ByteString Note;

void Flush() {
  if (!File.IsOpen() || Buffered == 0) return;
  DWORD written = 0;
  // A failed write (a full disk, a lost share) ends the log, never the run.
  if (!WriteFile(File.Get(), Buffer, Buffered, &written, nullptr) || written != Buffered) {
    File.Close();
  }
  Buffered = 0;
}

void Put(const char* bytes, uint32_t count) {
  while (count > 0 && File.IsOpen()) {
    if (Buffered == kBufferSize) Flush();
    uint32_t part = kBufferSize - Buffered;
    if (part > count) part = count;
    memcpy(Buffer + Buffered, bytes, part);
    Buffered += part;
    bytes += part;
    count -= part;
  }
}

uint32_t TextLength(const char* text) {
  uint32_t length = 0;
  while (text[length]) ++length;
  return length;
}

bool SameText(const char* a, const char* b) {
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// The preview's form of a text, or the text itself.
const char* PreviewText(const char* text) {
  for (const char* real = kPreviewTexts; *real;) {
    const char* preview = real + TextLength(real) + 1;
    if (SameText(real, text)) {
      if (*preview != '+') return preview;
      NoteWanted = true;
      return preview + 1;
    }
    real = preview + TextLength(preview) + 1;
  }
  return text;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Where the arguments start: after the program's name, which may be quoted.
uint32_t ArgumentsStart(const char* commandLine) {
  uint32_t at = 0;
  if (commandLine[0] == '"') {
    for (at = 1; commandLine[at] && commandLine[at] != '"'; ++at) {
    }
    if (commandLine[at] == '"') ++at;
  } else {
    while (commandLine[at] && !IsBlank(commandLine[at])) ++at;
  }
  return at;
}

}  // namespace

bool FindLogOption(const char* commandLine, ByteString& path, uint32_t& logStart, uint32_t& logEnd) {
  ByteString upper(commandLine);
  upper.ToUpper();
  const int32_t found = upper.FindText("/LOG=", ArgumentsStart(commandLine), true);
  if (found < 0) return false;
  uint32_t begin = static_cast<uint32_t>(found) + 5;
  uint32_t end = begin;
  if (commandLine[begin] == '"') {
    ++begin;
    end = begin;
    while (commandLine[end] && commandLine[end] != '"') ++end;
    logEnd = commandLine[end] == '"' ? end + 1 : end;
  } else {
    while (commandLine[end] && !IsBlank(commandLine[end])) ++end;
    logEnd = end;
  }
  logStart = static_cast<uint32_t>(found);
  path.AssignBytes(commandLine + begin, end - begin);
  return end > begin;
}

bool OpenRunLog(const char* path) {
  File.Reset(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
  Buffered = 0;
  return File.IsOpen();
}

bool RunLogActive() { return File.IsOpen(); }

void LogText(const char* text) {
  if (!File.IsOpen() || !text) return;
  if (Preview) text = PreviewText(text);
  Put(text, TextLength(text));
}

void LogBytes(const ByteString& bytes) {
  if (!File.IsOpen()) return;
  // Up to the first NUL: the text that the passes act on.
  uint32_t length = 0;
  while (length < bytes.Length() && bytes.Data()[length]) ++length;
  Put(reinterpret_cast<const char*>(bytes.Data()), length);
}

void LogNumber(uint32_t value) {
  if (!File.IsOpen()) return;
  char digits[12];
  wsprintfA(digits, "%lu", static_cast<unsigned long>(value));
  LogText(digits);
}

void LogEndLine() {
  if (NoteWanted && Note.Length() != 0) {
    Put(" (", 2);
    Put(reinterpret_cast<const char*>(Note.Data()), Note.Length());
    Put(")", 1);
  }
  NoteWanted = false;
  Note.Assign(static_cast<const char*>(nullptr));
  Put("\r\n", 2);
}

void SetPreviewWording(bool preview) { Preview = preview; }

void LogNote(const char* text, const char* detail, bool replace) {
  if (!File.IsOpen() || (Note.Length() != 0 && !replace)) return;
  Note.Assign(text);
  if (detail) Note.AppendText(detail, 0);
}

void LogLine(const char* first, const char* second, const char* third) {
  if (!File.IsOpen()) return;
  LogText(first);
  LogText(second);
  LogText(third);
  LogEndLine();
}

void LogItem(const char* what, const ByteString& item) {
  if (!File.IsOpen()) return;
  LogText(what);
  LogText(": ");
  LogBytes(item);
  LogEndLine();
}

void CloseRunLog() {
  if (!File.IsOpen()) return;
  Flush();
  File.Close();
}
