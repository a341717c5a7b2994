#include "preview_changes.h"

#include <string.h>

#include "engine/com_server.h"
#include "engine/registry_walk.h"
#include "engine/run_log.h"
#include "foundation/file_identity.h"
#include "foundation/file_utils.h"
#include "foundation/handle_owners.h"
#include "foundation/late_data.h"
#include "foundation/path_set.h"
#include "foundation/undestroyed.h"

namespace {

const DWORD kNameBufferSize = 260;

// What the preview would have changed, each a name after a byte of its kind, in a set that
// folds them as the system compares names. Names are full paths, for registry values the key's
// path, a NUL and the value's name: a value's name may hold backslashes, and no name holds a
// NUL.
enum RecordKind {
  FileGone = 'F',
  FolderGone = 'D',
  ReadOnlyCleared = 'A',
  KeyGone = 'K',
  ValueGone = 'V',
  CountWritten = 'C',  // its number is the count
  CountDeleted = 'X',  // its number is 1 while the count is deleted, 0 once written again
  // Under a key's path, how many of its subkeys or values the preview removed.
  SubkeysGoneCount = 'S',
  ValuesGoneCount = 'N',
};

PathSet Records(true);

// The record's key: the kind's byte, then the name. One string serves every look-up, so that
// none asks for memory once it is long enough; it is valid until the next record's key.
Undestroyed<ByteString> Key = {ByteString(ByteString::kConstant)};

const ByteString& RecordKey(int kind, const ByteString& name) {
  ByteString& key = Key.object;
  key.SetLength(0);
  key.AppendByte(static_cast<uint8_t>(kind)).Append(name);
  return key;
}

uint32_t* Find(int kind, const ByteString& name) { return Records.Find(RecordKey(kind, name)); }

// Whether the name, or a folder or key that holds it (a leading part of it that a backslash
// follows), has a record of the kind.
bool FindBelow(int kind, const ByteString& name) {
  const ByteString& key = RecordKey(kind, name);
  for (uint32_t length = 1; length < key.Length(); ++length) {
    if (key.ByteAt(length) == '\\' && Records.Find(key.Data(), length)) return true;
  }
  return Records.Find(key) != nullptr;
}

// Files and folders are recorded and looked up by their identity (file_identity.h), so that
// every later spelling of a path the preview removed finds it gone, as it would be.
bool IsPathKind(int kind) {
  return kind == FileGone || kind == FolderGone || kind == ReadOnlyCleared;
}

// The record's number, made 0 where the record is new; null without memory for it. name: a
// path's identity where the kind is a path's.
uint32_t* AddIdentity(int kind, const ByteString& name) {
  const ByteString& key = RecordKey(kind, name);
  bool added = false;
  return Records.Add(key, 0, added);
}

uint32_t* Add(int kind, const ByteString& name) {
  if (!IsPathKind(kind)) return AddIdentity(kind, name);
  ByteString identity;
  FileIdentity(name, identity);
  return AddIdentity(kind, identity);
}

// identity: a path's identity.
bool IdentityGone(const ByteString& identity) {
  return Find(FileGone, identity) || FindBelow(FolderGone, identity);
}

bool PathGone(const ByteString& path) {
  ByteString identity;
  FileIdentity(path, identity);
  return IdentityGone(identity);
}

bool KeyPathGone(const ByteString& path) { return FindBelow(KeyGone, path); }

// One more of a key's subkeys or values removed, counted under the key's path: the name's first
// keyLength bytes.
void CountGone(int kind, const ByteString& name, uint32_t keyLength) {
  RecordKey(kind, name);
  ByteString& key = Key.object;
  key.SetLength(keyLength + 1);
  bool added = false;
  if (uint32_t* count = Records.Add(key, 0, added)) ++*count;
}

// The key of the path stack (none: the key is only what the system says) into keyPath; true
// when the preview removed it.
bool KeyGoneAt(const PointerList* path, ByteString& keyPath) {
  if (!path) return false;
  JoinPath(*path, keyPath);
  return KeyPathGone(keyPath);
}

// The system's answer for an error found (0: none). The records and names are released by then,
// so that nothing changes the last error after it was set.
BOOL Answer(DWORD error) {
  if (error == 0) return TRUE;
  SetLastError(error);
  return FALSE;
}

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens the file or folder as a deletion or a write would, and closes it at once: true when it
// opened; otherwise the last error says why not.
bool Opens(const char* path, DWORD access, DWORD share, DWORD flags) {
  const HandleOwner probe(CreateFileA(path, access, share, nullptr, OPEN_EXISTING, flags, nullptr));
  return probe.IsOpen();
}

// What a deletion of the file or folder would meet (0: nothing), found by opening it as the
// deletion would and closing it at once. On the NT family a deletion opens for delete access
// with full sharing, and is refused while another program holds the file without sharing
// deletion. A program's image in use (a running program, a loaded library) opens so too, but
// its deletion is refused (ERROR_USER_MAPPED_FILE here): it is the file that refuses writing
// while no program holds it open. Windows 95, 98 and ME delete no file that any program holds
// open.
DWORD DeletionRefusal(const char* path, DWORD attributes) {
  const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (!IsNtFamily()) return folder || Opens(path, GENERIC_READ, 0, 0) ? 0 : GetLastError();
  // Most files grant both at once: one open answers for the two below.
  if (!folder && Opens(path, DELETE | FILE_WRITE_DATA, kShareAll, 0)) return 0;
  if (!Opens(path, DELETE, kShareAll, folder ? FILE_FLAG_BACKUP_SEMANTICS : 0)) {
    return GetLastError();
  }
  // Writing refused for sharing, and then an open that shares nothing granted: no program
  // holds the file, so its image refused. A read-only file, or one without the right to write,
  // refuses writing otherwise; its deletion needs neither.
  if (folder || Opens(path, FILE_WRITE_DATA, kShareAll, 0) ||
      GetLastError() != ERROR_SHARING_VIOLATION) {
    return 0;
  }
  return Opens(path, GENERIC_READ, 0, 0) ? ERROR_USER_MAPPED_FILE : 0;
}

// The path that the passes asked about last: its identity, and its attributes as they would be
// (error: why there are none). The passes ask about a path several times in a row (its
// attributes, before the read-only attribute would be cleared, before its deletion), and the
// preview changes nothing on the system meanwhile: the system and the records are asked once.
// Until the path's turn ends, only its own operations change what they answered for it: its
// read-only attribute cleared, and its deletion or removal, which ends the turn.
struct AskedPath {
  ByteString name;
  ByteString identity;
  DWORD attributes;
  DWORD error;
  bool current;  // false once its turn is over: the next question asks the system again
};
Undestroyed<AskedPath> Asked = {
    {ByteString(ByteString::kConstant), ByteString(ByteString::kConstant), 0, 0, false}};

const DWORD kReadOnly = FILE_ATTRIBUTE_READONLY;

// The path's identity and attributes as they would be, asked for where they are not known: a
// path the preview removed is gone; a read-only attribute that it cleared is off.
AskedPath& Ask(const char* path) {
  AskedPath& asked = Asked.object;
  if (!asked.current || !asked.name.Equals(path, true)) {
    asked.current = true;
    // Without memory for the path the name stays empty, and the next question asks again.
    asked.name.SetLength(0);
    asked.name.Append(path);
    FileIdentity(asked.name, asked.identity);
    asked.attributes = INVALID_FILE_ATTRIBUTES;
    asked.error = ERROR_FILE_NOT_FOUND;
    if (!IdentityGone(asked.identity)) {
      asked.attributes = GetFileAttributesA(path);
      asked.error = asked.attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
      if (asked.error == 0 && Find(ReadOnlyCleared, asked.identity)) asked.attributes &= ~kReadOnly;
    }
  }
  return asked;
}

// The attributes, with the last error of a path that is not there, as the system's query.
DWORD Attributes(const AskedPath& asked) {
  if (asked.error) SetLastError(asked.error);
  return asked.attributes;
}

DWORD WINAPI PreviewClearReadOnly(const char* path, bool folders) {
  AskedPath& asked = Ask(path);
  const DWORD found = asked.attributes;
  if (asked.error == 0 && (found & kReadOnly) &&
      (folders || !(found & FILE_ATTRIBUTE_DIRECTORY))) {
    AddIdentity(ReadOnlyCleared, asked.identity);
    asked.attributes &= ~kReadOnly;
    LogNote("read-only, the attribute would be cleared first", nullptr, true);
  }
  // The attributes found, before the attribute is cleared, as the system's call answers.
  Attributes(asked);
  return found;
}

DWORD WINAPI PreviewFileAttributes(const char* path) { return Attributes(Ask(path)); }

// The path's turn ends: the next question about it asks the system again.
void EndTurn() { Asked.object.current = false; }

DWORD DeleteFileError(const char* path) {
  const AskedPath& asked = Ask(path);
  EndTurn();
  if (asked.error) return asked.error;
  const DWORD attributes = asked.attributes;
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
    return ERROR_ACCESS_DENIED;
  }
  if (const DWORD error = DeletionRefusal(path, attributes)) {
    LogNote(error == ERROR_SHARING_VIOLATION  ? "held open by another program"
            : error == ERROR_USER_MAPPED_FILE ? "in use as a program's image"
                                              : "access denied",
            nullptr, true);
    // The system refuses to delete an image in use as access denied.
    return error == ERROR_USER_MAPPED_FILE ? ERROR_ACCESS_DENIED : error;
  }
  AddIdentity(FileGone, asked.identity);
  return 0;
}

BOOL WINAPI PreviewDeleteFile(const char* path) { return Answer(DeleteFileError(path)); }

DWORD RemoveDirectoryError(const char* path) {
  const AskedPath& asked = Ask(path);
  EndTurn();
  const ByteString& name = asked.name;
  if (asked.error) return asked.error;
  const DWORD attributes = asked.attributes;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ERROR_DIRECTORY;
  if (attributes & FILE_ATTRIBUTE_READONLY) return ERROR_ACCESS_DENIED;
  // Empty once what the preview removed is gone: the first entry left keeps the folder. The
  // pattern's "*" gives way to each entry's name.
  ByteString inside(name);
  inside.Append("\\*");
  WIN32_FIND_DATAA found;
  bool holds = false;
  {  // the search ends before the folder is opened for its deletion
    const SearchOwner search(FindFirstFileA(inside.CStr(), &found));
    if (search.IsOpen()) {
      do {
        const char* entry = found.cFileName;
        if (entry[0] == '.' && (entry[1] == 0 || (entry[1] == '.' && entry[2] == 0))) continue;
        inside.SetLength(name.Length() + 1);
        inside.Append(entry);
        holds = !PathGone(inside);
        if (holds) LogNote("holds ", entry, true);
      } while (!holds && FindNextFileA(search.Get(), &found));
    }
  }
  if (holds) return ERROR_DIR_NOT_EMPTY;
  if (const DWORD error = DeletionRefusal(path, attributes)) return error;
  AddIdentity(FolderGone, asked.identity);
  return 0;
}

BOOL WINAPI PreviewRemoveDirectory(const char* path) { return Answer(RemoveDirectoryError(path)); }

BOOL WINAPI PreviewCopyFile(const char* from, const char*) {
  return PreviewFileAttributes(from) != INVALID_FILE_ATTRIBUTES;
}

// What the move would meet: a new file made in the temporary directory, which must be a folder
// (on the NT family one that grants adding a file), and the uninstaller's own file moved onto
// it, which on the NT family opens it for delete access. A running program's file can be
// moved; on another drive the move copies it. The name that the system would pick is not
// known before it is made.
DWORD MoveError(const char* ownPath, const char* tempDirectory) {
  ByteString folder(tempDirectory);
  if (folder.Length() > 3 && folder.ByteAt(folder.Length() - 1) == '\\') {
    folder.SetLength(folder.Length() - 1);
  }
  const AskedPath& asked = Ask(folder.CStr());
  if (asked.error) return asked.error;
  if (!(asked.attributes & FILE_ATTRIBUTE_DIRECTORY)) return ERROR_DIRECTORY;
  if (IsNtFamily() &&
      (!Opens(folder.CStr(), FILE_ADD_FILE, kShareAll, FILE_FLAG_BACKUP_SEMANTICS) ||
       !Opens(ownPath, DELETE, kShareAll, 0))) {
    return GetLastError();
  }
  Add(FileGone, ByteString(ownPath));
  return 0;
}

BOOL WINAPI PreviewMoveUninstaller(const char* ownPath, const char* tempDirectory, char* newPath) {
  uint32_t length = 0;
  for (; tempDirectory[length] && length < kTempNameBufferSize - 13; ++length) {
    newPath[length] = tempDirectory[length];
  }
  memcpy(newPath + length, "uniXXXX.tmp", 12);
  return Answer(MoveError(ownPath, tempDirectory));
}

LONG WINAPI PreviewReadCount(HKEY counts, const char* name, DWORD* type, DWORD* count,
                             DWORD* size) {
  const ByteString value(name);
  const uint32_t* deleted = Find(CountDeleted, value);
  if (deleted && *deleted) return ERROR_FILE_NOT_FOUND;
  if (const uint32_t* written = Find(CountWritten, value)) {
    *type = REG_DWORD;
    *count = *written;
    *size = sizeof *count;
    return ERROR_SUCCESS;
  }
  return SystemChanges.readCount(counts, name, type, count, size);
}

LONG WINAPI PreviewWriteCount(HKEY counts, const char* name, DWORD count) {
  DWORD type = REG_NONE;
  DWORD now = 0;
  DWORD size = sizeof now;
  if (PreviewReadCount(counts, name, &type, &now, &size) == ERROR_SUCCESS && type == REG_DWORD) {
    char note[24];
    wsprintfA(note, "it is %lu now", static_cast<unsigned long>(now));
    LogNote(note, nullptr, true);
  }
  const ByteString value(name);
  if (uint32_t* deleted = Find(CountDeleted, value)) *deleted = 0;
  if (uint32_t* written = Add(CountWritten, value)) *written = count;
  return ERROR_SUCCESS;
}

LONG WINAPI PreviewDeleteCount(HKEY counts, const char* name) {
  DWORD type = REG_NONE;
  DWORD now = 0;
  DWORD size = sizeof now;
  const LONG found = PreviewReadCount(counts, name, &type, &now, &size);
  if (found != ERROR_SUCCESS && found != ERROR_MORE_DATA) return found;
  if (uint32_t* deleted = Add(CountDeleted, ByteString(name))) *deleted = 1;
  return ERROR_SUCCESS;
}

LONG WINAPI PreviewOpenKey(HKEY parent, const PointerList* path, const char* name, REGSAM access,
                           HKEY* result) {
  ByteString key;
  if (KeyGoneAt(path, key)) return ERROR_FILE_NOT_FOUND;
  return SystemChanges.openKey(parent, path, name, access, result);
}

// The last entry that PreviewEnumEntry answered, so that the next index goes on from there
// rather than from the key's first entry: the same key and kind of entry, and no record made
// since.
struct Enumeration {
  HKEY key = nullptr;
  bool values = false;
  DWORD index = 0;  // the entries left before it: its index as the passes see it
  DWORD at = 0;     // its index as the system sees it
  uint32_t records = 0;
  ByteString keyPath{ByteString::kConstant};
};
Enumeration Enumerated;

// The entries at index on, passing over those the preview removed. The first one left is noted
// for the line that says why a key stays.
LONG WINAPI PreviewEnumEntry(HKEY key, const PointerList* path, bool values, DWORD index,
                             char* name, DWORD* size) {
  if (!path) return SystemChanges.enumEntry(key, path, values, index, name, size);
  ByteString keyPath;
  JoinPath(*path, keyPath);
  const DWORD room = *size;
  DWORD left = 0;
  DWORD at = 0;
  Enumeration& last = Enumerated;
  if (index == 0) {
    // Every entry that the preview removed is one the system still has: where the system has
    // no more entries than were removed, none is left, and one question tells.
    if (const uint32_t* gone = Find(values ? ValuesGoneCount : SubkeysGoneCount, keyPath)) {
      const LONG result = SystemChanges.enumEntry(key, nullptr, values, *gone, name, size);
      if (result == ERROR_NO_MORE_ITEMS) return result;
    }
  }
  if (last.key == key && last.values == values && index != 0 && last.index == index - 1 &&
      last.records == Records.Count() && last.keyPath.Equals(keyPath, true)) {
    left = index;
    at = last.at + 1;
  }
  for (;; ++at) {
    *size = room;
    const LONG result = SystemChanges.enumEntry(key, nullptr, values, at, name, size);
    if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA) return result;
    if (result == ERROR_SUCCESS) {
      ByteString entry(keyPath);
      entry.AppendByte(values ? 0 : '\\').Append(name);
      if (values ? Find(ValueGone, entry) != nullptr : KeyPathGone(entry)) continue;
    }
    if (left++ != index) continue;
    if (index == 0 && result == ERROR_SUCCESS) {
      LogNote(values ? "a value is left: " : "a subkey is left: ", name, false);
    }
    last.key = key;
    last.values = values;
    last.index = index;
    last.at = at;
    last.records = Records.Count();
    last.keyPath.Assign(keyPath);
    return result;
  }
}

LONG WINAPI PreviewDeleteValue(HKEY key, const PointerList* path, const char* name) {
  ByteString value;
  const bool keyGone = KeyGoneAt(path, value);
  const uint32_t keyLength = value.Length();
  value.AppendByte(0).Append(name);
  if (keyGone || (path && Find(ValueGone, value))) return ERROR_FILE_NOT_FOUND;
  const LONG found = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr);
  if (found != ERROR_SUCCESS) return found;
  if (path) {
    Add(ValueGone, value);
    CountGone(ValuesGoneCount, value, keyLength);
  }
  return ERROR_SUCCESS;
}

// The deletion needs the right to delete the key; the NT family deletes only a key without
// subkeys, Windows 95, 98 and ME delete it with everything below.
LONG WINAPI PreviewDeleteKey(HKEY parent, const PointerList* path, const char* name) {
  ByteString keyPath;
  if (KeyGoneAt(path, keyPath)) return ERROR_FILE_NOT_FOUND;
  HKEY opened = nullptr;
  const LONG result =
      SystemChanges.openKey(parent, path, name, DELETE | KEY_ENUMERATE_SUB_KEYS, &opened);
  if (result != ERROR_SUCCESS) return result;
  LONG subkey = ERROR_NO_MORE_ITEMS;
  {  // the key is closed before anything else is opened
    const KeyOwner key(opened);
    char first[kNameBufferSize];
    DWORD size = kNameBufferSize;
    if (IsNtFamily()) subkey = PreviewEnumEntry(key.Get(), path, false, 0, first, &size);
  }
  if (subkey == ERROR_SUCCESS || subkey == ERROR_MORE_DATA) return ERROR_ACCESS_DENIED;
  if (path) {
    Add(KeyGone, keyPath);
    // The path ends with the name after a backslash: the parent's path is before them.
    const uint32_t nameLength = static_cast<uint32_t>(strlen(name)) + 1;
    if (keyPath.Length() > nameLength) {
      CountGone(SubkeysGoneCount, keyPath, keyPath.Length() - nameLength);
    }
  }
  return ERROR_SUCCESS;
}

// The delayed move adds to the system's list of renames, a value that only a program with the
// right to set it may write. Windows 95, 98 and ME have no delayed move.
BOOL WINAPI PreviewScheduleAtRestart(const char*) {
  if (!IsNtFamily()) return Answer(ERROR_CALL_NOT_IMPLEMENTED);
  LATE_DATA static const char kSessionManager[] =
      "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
  HKEY key = nullptr;
  const LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &key);
  if (opened != ERROR_SUCCESS) return Answer(static_cast<DWORD>(opened));
  KeyOwner(key).Close();
  return TRUE;
}

// wininit.ini is replaced whole: where it exists, it must open for writing.
int WINAPI PreviewWriteWininit(const ByteString&, const char* path) {
  return Opens(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, 0) ||
                 GetLastError() == ERROR_FILE_NOT_FOUND
             ? FileWrittenWhole
             : FileWriteCannotCreate;
}

// Whether the file is of the kind its unregistration can load or start: a Win32 image, and for
// a type library also a stand-alone one. Nothing of it is loaded or run.
bool WINAPI PreviewUnregisterComServer(const char* path) {
  const ByteString server(path);
  const ComServerKind serverKind = ComServerKindOf(server);
  if (serverKind == NoComServer) return false;
  // The "/unregserver" command line must fit the system's 260-character buffer.
  if (serverKind == ComServerProgram && server.Length() + 15 >= 260) return false;
  ByteString head;
  if (head.ReadFromFile(path, 0, 64) != FileReadWhole) return false;
  const uint8_t* bytes = head.Data();
  if (head.Length() >= 4 && (memcmp(bytes, "MSFT", 4) == 0 || memcmp(bytes, "SLTG", 4) == 0)) {
    return serverKind == ComTypeLibrary;
  }
  // An image: "MZ", and the offset of its signature in the last four of the first 64 bytes.
  if (head.Length() < 64 || bytes[0] != 'M' || bytes[1] != 'Z') return false;
  int32_t at = 0;
  memcpy(&at, bytes + 0x3C, sizeof at);
  ByteString signature;
  return at > 0 && signature.ReadFromFile(path, static_cast<uint32_t>(at), 4) == FileReadWhole &&
         signature.ReadBE32(0) == 0x50450000;  // "PE" and two NULs
}

// A preview runs no program: the pre-uninstall command is taken to let the uninstallation go on.
int WINAPI PreviewRunAndWait(char*, unsigned long*, bool* ended) {
  if (ended) *ended = false;
  return 1;
}

// Filled by name, at compile time: two operations of one signature cannot trade places unseen.
constexpr ChangeOperations PreviewTable() {
  ChangeOperations table = {};
  table.clearReadOnly = PreviewClearReadOnly;
  table.deleteFile = PreviewDeleteFile;
  table.removeDirectory = PreviewRemoveDirectory;
  table.fileAttributes = PreviewFileAttributes;
  table.copyFile = PreviewCopyFile;
  table.moveUninstaller = PreviewMoveUninstaller;
  table.readCount = PreviewReadCount;
  table.writeCount = PreviewWriteCount;
  table.deleteCount = PreviewDeleteCount;
  table.openKey = PreviewOpenKey;
  table.enumEntry = PreviewEnumEntry;
  table.deleteValue = PreviewDeleteValue;
  table.deleteKey = PreviewDeleteKey;
  table.scheduleAtRestart = PreviewScheduleAtRestart;
  table.writeWininit = PreviewWriteWininit;
  table.unregisterComServer = PreviewUnregisterComServer;
  table.runAndWait = PreviewRunAndWait;
  return table;
}

}  // namespace

constexpr ChangeOperations PreviewChanges = PreviewTable();

void ForgetPreviewRecords() {
  Records.Clear();
  EndTurn();
  Enumerated.key = nullptr;
}
