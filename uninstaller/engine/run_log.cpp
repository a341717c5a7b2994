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

// How a preview words the texts of a real run's lines that tell of a change, each ended by a
// NUL; an empty text ends the table. In an entry, "\1old\2new\3" stands for old in the real text
// and for new in the preview's. An entry that starts with '+' takes the line's note.
const char kPreviewTexts[] =
    "\1Uninstalling\2Previewing the uninstallation of\3 \"\0"
    "Pre-uninstall \1command\2command that would run\3\0"
    "Registry check: the Registry section is damaged; the uninstallation \1ends\2would end\3\0"
    "Registry check: access to a recorded key is denied; the uninstallation \1ends\2would end\3\0"
    "Shared files \1not\2would not be\3 released: the reference counts cannot be opened\0"
    "Shared file line \1\2would be \3skipped, not a full path\0"
    "Shared file \1\2would be \3left alone, its count is no 4-byte number\0"
    "+Shared file \1kept\2would stay\3\0"
    ", count \1now\2would become\3 \0"
    "Shared file missing, its count \1\2would be \3removed\0"
    "Shared COM server \1\2would be \3unregistered\0"
    "+Shared COM server could not be unregistered, its file and count \1kept\2would stay\3\0"
    "+Shared file could not be removed, \1its count kept\2it and its count would stay\3\0"
    "+Shared file \1\2would be \3removed\0"
    "Backup line \1\2would be \3skipped, not a full path\0"
    "Backup \1\2would be \3discarded\0"
    "+Backup copy could not be \1deleted\2deleted, it would stay\3\0"
    "File line \1\2would be \3skipped, not a full path\0"
    "File \1kept\2would stay\3, a backup's target that was there before the installation\0"
    "+File \1\2would be \3removed\0"
    "+File \1in use,\2would stay, in use;\3 left for deletion at restart\0"
    "+File could not be \1removed\2removed, it would stay\3\0"
    "Uninstaller \1\2would be \3moved out of the application's folder: \0"
    "Uninstaller \1not\2would not be\3 moved, it lies in the Windows directory\0"
    "Folder line \1\2would be \3skipped, not a full path\0"
    "Folder \1\2would be \3removed\0"
    "+Folder \1not removed\2would stay\3, not empty\0"
    "+Folder could not be \1removed\2removed, it would stay\3\0"
    "Registry value \1kept\2would stay\3 by its action\0"
    "Registry value \1\2would be \3removed\0"
    "Registry value could not be \1removed\2removed, it would stay\3\0"
    "Registry entry with an empty name \1\2would be \3skipped below\0"
    "Registry key \1kept\2would stay\3 by its flags\0"
    "Registry key \1\2would be \3removed\0"
    "+Registry key \1not removed\2would stay\3\0"
    "\1Deletion at restart scheduled\2Would be deleted at restart,\3 by delayed move\0"
    "\1Deletion at restart scheduled in\2Would be deleted at restart, by\3 wininit.ini\0"
    "Deletion at restart could not be scheduled, the delayed move \1was\2would be\3 refused\0"
    "Deletion at restart could not be scheduled, wininit.ini \1not\2could not be\3 written\0"
    " files \1not\2would not be\3 removed, \0"
    " folders \1not\2would not be\3 removed, \0"
    " keys \1not removed; restart\2would not be removed; restart would be\3 needed: \0";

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

const char kOld = '\1', kNew = '\2', kEnd = '\3';

// Whether the text is the entry's real text.
bool IsRealText(const char* entry, const char* text) {
  bool inNew = false;
  for (; *entry; ++entry) {
    if (*entry == kOld || *entry == kEnd) {
      inNew = false;
    } else if (*entry == kNew) {
      inNew = true;
    } else if (!inNew && *entry != *text++) {
      return false;
    }
  }
  return *text == 0;
}

// The entry of the text, past its '+'; null when the text has none.
const char* PreviewEntry(const char* text) {
  for (const char* entry = kPreviewTexts; *entry; entry += strlen(entry) + 1) {
    const bool note = *entry == '+';
    if (IsRealText(entry + note, text)) {
      NoteWanted = NoteWanted || note;
      return entry + note;
    }
  }
  return nullptr;
}

void PutPreviewText(const char* entry) {
  bool inOld = false;
  for (; *entry; ++entry) {
    if (*entry == kOld) {
      inOld = true;
    } else if (*entry == kNew) {
      inOld = false;
    } else if (*entry != kEnd && !inOld) {
      Put(entry, 1);
    }
  }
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
  const char* entry = Preview ? PreviewEntry(text) : nullptr;
  if (entry) {
    PutPreviewText(entry);
  } else {
    Put(text, static_cast<uint32_t>(strlen(text)));
  }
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
