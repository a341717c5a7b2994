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
  if (File.IsOpen() && text) Put(text, static_cast<uint32_t>(strlen(text)));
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

void LogEndLine() { LogText("\r\n"); }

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
