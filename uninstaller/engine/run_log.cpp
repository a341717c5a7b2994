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

bool Preview = false;
bool NoteWanted = false;  // the line written takes the note
ByteString Note(ByteString::kConstant);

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

// The marks of PREVIEW_WORDS and LOG_NOTED.
const char kRealWords = '\1', kPreviewWords = '\2', kWordsEnd = '\3', kNoted = '\4';

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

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

const char kLogOption[] = " /LOG=";

bool FindLogOption(const char* commandLine, ByteString& path, uint32_t& logStart, uint32_t& logEnd) {
  // Searched for in any letter case, as in the command line upper-cased.
  const int32_t found =
      ByteString(commandLine).FindText(kLogOption + 1, ArgumentsStart(commandLine), false);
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
  if (*text == kNoted) {
    NoteWanted = NoteWanted || Preview;
    ++text;
  }
  // The runs of the text between the marks of its wordings, each written or passed over.
  bool shown = true;
  for (const char* run = text;; ++text) {
    const char mark = *text;
    if (mark != 0 && mark != kRealWords && mark != kPreviewWords && mark != kWordsEnd) continue;
    if (shown) Put(run, static_cast<uint32_t>(text - run));
    if (mark == 0) return;
    shown = mark == kWordsEnd || (mark == kRealWords) != Preview;
    run = text + 1;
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
  Note.SetLength(0);
  Put("\r\n", 2);
}

void SetPreviewWording(bool preview) { Preview = preview; }

void LogNote(const char* text, const char* detail, bool replace) {
  if (!File.IsOpen() || (Note.Length() != 0 && !replace)) return;
  Note.Assign(text);
  if (detail) Note.Append(detail);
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

const char kLineSkipped[] = " line " PREVIEW_WORDS("", "would be ") "skipped, not a full path";

void CloseRunLog() {
  if (!File.IsOpen()) return;
  Flush();
  File.Close();
}
