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

// One run's entries for wininit.ini: the file is read at the first entry that needs it and
// written once, after the last, with every new entry right after its [Rename] header, the latest
// first, as one entry after another would leave it.
class WininitEdit {
public:
  // The entry's outcome when it is decided now; else the entry waits for Write. listed tells
  // whether a scheduled entry counts for the result of Write.
  enum AddResult { Refused, Waiting };
  AddResult Add(const ByteString& path, ByteString& entry, bool listed);
  // Writes the file when an entry waits; true when a listed entry was scheduled.
  bool Write();

private:
  enum State { NotRead, NoPath, Unreadable, Ready };
  void Read();
  bool Present(const ByteString& entry) const;
  // The lines that count for Present, in a hash table: each slot holds the line's offset + 1
  // (the top bit set for a line of added_) and its length.
  void RememberLines(const ByteString& text, uint32_t from, uint32_t addedBit);
  void Remember(uint32_t offsetAndSource, uint32_t length);
  const uint8_t* LineAt(uint32_t offsetAndSource) const;

  State state_ = NotRead;
  ByteString iniPath_;
  ByteString contents_;
  uint32_t insertAt_ = 0;
  uint32_t searchFrom_ = 0;  // entries already in the file count from the first header on
  bool needsLineEnd_ = false;  // the header is the file's last line, without CR LF
  bool fresh_ = false;         // a new file, whose last entry has no CR LF
  ByteString added_;           // new entries in their order, each followed by CR LF
  ByteString starts_;          // where each entry starts in added_, 4 bytes each
  ByteString waiting_;         // the paths whose entries wait for Write, each followed by CR LF
  ByteString listed_;          // per waiting path: '1' when it counts for Write's result
  ByteString table_;           // 8 bytes a slot
  uint32_t slots_ = 0;
  uint32_t used_ = 0;
};

const uint32_t kAddedBit = 0x80000000u;

uint32_t HashBytes(const uint8_t* bytes, uint32_t count) {
  uint32_t hash = 2166136261u;
  for (uint32_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

const uint8_t* WininitEdit::LineAt(uint32_t offsetAndSource) const {
  const ByteString& text = offsetAndSource & kAddedBit ? added_ : contents_;
  return text.Data() + ((offsetAndSource & ~kAddedBit) - 1);
}

void WininitEdit::Remember(uint32_t offsetAndSource, uint32_t length) {
  if ((used_ + 1) * 2 > slots_) {
    // Twice the slots, the lines so far entered again.
    const ByteString old(table_);
    const uint32_t oldSlots = slots_;
    slots_ = slots_ ? slots_ * 2 : 64;
    table_.Assign(static_cast<const char*>(nullptr));
    if (!table_.SetLength(slots_ * 8)) {
      table_.Assign(old);
      slots_ = oldSlots;
      return;
    }
    used_ = 0;
    for (uint32_t slot = 0; slot < oldSlots; ++slot) {
      uint32_t pair[2];
      memcpy(pair, old.Data() + slot * 8, 8);
      if (pair[0]) Remember(pair[0], pair[1]);
    }
  }
  uint32_t slot = HashBytes(LineAt(offsetAndSource), length) & (slots_ - 1);
  uint8_t* table = table_.MutableData();
  for (;;) {
    uint32_t pair[2];
    memcpy(pair, table + slot * 8, 8);
    if (pair[0] == 0) break;
    slot = (slot + 1) & (slots_ - 1);
  }
  const uint32_t pair[2] = {offsetAndSource, length};
  memcpy(table + slot * 8, pair, 8);
  ++used_;
}

// The lines of text from the offset on, as ReadLine gives them in text mode.
void WininitEdit::RememberLines(const ByteString& text, uint32_t from, uint32_t addedBit) {
  int32_t cursor = static_cast<int32_t>(from);
  ByteString line;
  while (text.IsValidIndex(cursor)) {
    const uint32_t start = static_cast<uint32_t>(cursor);
    text.ReadLine(&cursor, line, false);
    Remember((start + 1) | addedBit, line.Length());
  }
}

void WininitEdit::Read() {
  if (!InitFilePath(iniPath_)) {
    state_ = NoPath;
    return;
  }
  const int read = contents_.ReadFromFile(iniPath_.CStr(), 0, 0);
  const DWORD error = GetLastError();
  if (read == FileReadNothing ||
      (read == FileReadCannotOpen &&
       (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND))) {
    // No file yet, or an empty one: it holds nothing to keep.
    contents_.Assign(kRenameHeader);
    contents_.AppendText("\r\n", 0);
    insertAt_ = searchFrom_ = contents_.Length();
    fresh_ = true;
    state_ = Ready;
    return;
  }
  if (read != FileReadWhole) {
    // Written back, a file that was not read whole would lose other programs' entries.
    state_ = Unreadable;
    return;
  }
  bool headerFound = false;
  int32_t cursor = 0;
  ByteString line;
  while (contents_.IsValidIndex(cursor)) {
    contents_.ReadLine(&cursor, line, false);
    if (line.Equals(kRenameHeader, false)) {
      if (!headerFound) searchFrom_ = static_cast<uint32_t>(cursor);
      headerFound = true;
      insertAt_ = static_cast<uint32_t>(cursor);
    }
  }
  if (!headerFound) {
    searchFrom_ = contents_.Length();
    contents_.AppendText("\r\n[Rename]\r\n", 0);
    insertAt_ = contents_.Length();
  } else if (insertAt_ == contents_.Length() &&
             !(contents_.ByteAt(insertAt_ - 2) == '\r' && contents_.ByteAt(insertAt_ - 1) == '\n')) {
    needsLineEnd_ = true;
  }
  RememberLines(contents_, searchFrom_, 0);
  state_ = Ready;
}

// True when a line after the file's first [Rename] header, or a line of the new entries,
// equals the entry.
bool WininitEdit::Present(const ByteString& entry) const {
  if (slots_ == 0) return false;
  uint32_t slot = HashBytes(entry.Data(), entry.Length()) & (slots_ - 1);
  for (;;) {
    uint32_t pair[2];
    memcpy(pair, table_.Data() + slot * 8, 8);
    if (pair[0] == 0) return false;
    if (pair[1] == entry.Length() &&
        (pair[1] == 0 || memcmp(LineAt(pair[0]), entry.Data(), pair[1]) == 0)) {
      return true;
    }
    slot = (slot + 1) & (slots_ - 1);
  }
}

WininitEdit::AddResult WininitEdit::Add(const ByteString& path, ByteString& entry, bool listed) {
  if (state_ == NotRead) Read();
  if (state_ == NoPath) {
    NotScheduled("", path);
    return Refused;
  }
  if (state_ == Unreadable) {
    NotScheduled(", wininit.ini could not be read", path);
    return Refused;
  }
  if (!Present(entry)) {
    const uint32_t start = added_.Length();
    starts_.AppendText(reinterpret_cast<const char*>(&start), 4);
    added_.Append(entry).AppendText("\r\n", 2);
    RememberLines(added_, start, kAddedBit);
  }
  waiting_.Append(path).AppendText("\r\n", 2);
  listed_.AppendByte(listed ? '1' : '0');
  return Waiting;
}

bool WininitEdit::Write() {
  if (waiting_.Length() == 0) return false;
  if (added_.Length() != 0) {
    if (needsLineEnd_) {
      contents_.AppendText("\r\n", 0);
      insertAt_ = contents_.Length();
    }
    // The latest entry first, each just after the header: one pass from the end of the list.
    ByteString entries;
    entries.SetLength(added_.Length());
    uint8_t* out = entries.MutableData();
    const uint8_t* in = added_.Data();
    uint32_t end = added_.Length();
    uint32_t written = 0;
    for (uint32_t index = starts_.Length() / 4; index-- > 0;) {
      uint32_t begin = 0;
      memcpy(&begin, starts_.Data() + 4 * index, 4);
      memcpy(out + written, in + begin, end - begin);
      written += end - begin;
      end = begin;
    }
    contents_.InsertText(reinterpret_cast<const char*>(entries.Data()), insertAt_,
                         entries.Length());
    if (fresh_) contents_.Erase(contents_.Length() - 2, 2);
  }
  const int written = RunChanges->writeWininit(contents_, iniPath_.CStr());
  bool scheduled = false;
  int32_t cursor = 0;
  uint32_t index = 0;
  ByteString path;
  while (waiting_.IsValidIndex(cursor)) {
    waiting_.ReadLine(&cursor, path, true);
    if (WininitWritten(written, path) && listed_.ByteAt(index) == '1') scheduled = true;
    ++index;
  }
  return scheduled;
}

// Schedules one path: true when the delayed move took it. An entry for wininit.ini goes to
// edit; waiting is set then.
bool Schedule(const ByteString& path, WininitEdit& edit, bool listed, bool& waiting) {
  waiting = false;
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
  waiting = edit.Add(path, entry, listed) == WininitEdit::Waiting;
  return false;
}

}  // namespace

BOOL(WINAPI* DelayedMove)(LPCSTR, LPCSTR, DWORD) = SystemDelayedMove;
UINT(WINAPI* WindowsDirectorySource)(LPSTR, UINT) = GetWindowsDirectoryA;

bool ScheduleDeleteAtRestart(const ByteString& path) {
  WininitEdit edit;
  bool waiting = false;
  if (Schedule(path, edit, true, waiting)) return true;
  return waiting && edit.Write();
}

bool ScheduleDeletesAtRestart(const ByteString* ownPath, const ByteString& paths) {
  WininitEdit edit;
  bool scheduled = false;
  bool waiting = false;
  if (ownPath) Schedule(*ownPath, edit, false, waiting);
  int32_t cursor = 0;
  ByteString path;
  while (paths.IsValidIndex(cursor)) {
    paths.ReadLine(&cursor, path, false);
    if (path.Length() > 3 && Schedule(path, edit, true, waiting)) scheduled = true;
  }
  if (edit.Write()) scheduled = true;
  return scheduled;
}
