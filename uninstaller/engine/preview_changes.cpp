#include "preview_changes.h"

#include <string.h>

#include <new>

#include "engine/com_server.h"
#include "engine/registry_walk.h"
#include "engine/run_log.h"
#include "foundation/file_utils.h"

namespace {

const DWORD kNameBufferSize = 260;

// What the preview would have changed; names are full paths, for registry values the key's
// path, a backslash and the value's name.
enum RecordKind {
  FileGone = 'F',
  FolderGone = 'D',
  ReadOnlyCleared = 'A',
  KeyGone = 'K',
  ValueGone = 'V',
  CountWritten = 'C',
  CountDeleted = 'X',
};

struct Record {
  int kind;
  DWORD count;  // of CountWritten
  ByteString name;
};

PointerList Records;  // owns the records

// The recorded name is the name itself or, with below, a key or folder that holds it.
bool Covers(const ByteString& recorded, const ByteString& name, bool below) {
  const uint32_t length = recorded.Length();
  if (name.Length() < length) return false;
  if (name.Length() > length && (!below || name.ByteAt(length) != '\\')) return false;
  // From the end: names of one folder differ there, and share their beginnings.
  for (uint32_t i = length; i-- > 0;) {
    if (FoldByte(recorded.ByteAt(i)) != FoldByte(name.ByteAt(i))) return false;
  }
  return true;
}

Record* Find(int kind, const ByteString& name, bool below = false) {
  for (int32_t i = Records.Count() - 1; i >= 0; --i) {
    Record* record = static_cast<Record*>(Records.Get(i));
    if (record->kind == kind && Covers(record->name, name, below)) return record;
  }
  return nullptr;
}

void Add(int kind, const ByteString& name, DWORD count = 0) {
  Record* record = new (std::nothrow) Record{kind, count, ByteString(name)};
  if (record && Records.Insert(record, -1) < 0) delete record;
}

void Drop(int kind, const ByteString& name) {
  while (Record* record = Find(kind, name)) {
    Records.Remove(record);
    delete record;
  }
}

bool PathGone(const ByteString& path) {
  return Find(FileGone, path) || Find(FolderGone, path, true);
}

bool KeyPathGone(const ByteString& path) { return Find(KeyGone, path, true) != nullptr; }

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

// A file or folder opened as its deletion would open it, and closed at once. On the NT family
// a deletion opens for delete access and is refused while another program holds the file
// without sharing deletion; a file written to (and so a running program's image) is refused
// write access as well. Windows 95, 98 and ME delete no file that any program holds open.
bool OpensForDeletion(const char* path, DWORD attributes) {
  const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  HANDLE probe;
  if (IsNtFamily()) {
    const DWORD access =
        DELETE | (folder || (attributes & FILE_ATTRIBUTE_READONLY) ? 0 : FILE_WRITE_DATA);
    probe = CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, folder ? FILE_FLAG_BACKUP_SEMANTICS : 0, nullptr);
  } else {
    if (folder) return true;
    probe = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  if (probe == INVALID_HANDLE_VALUE) return false;
  CloseHandle(probe);
  return true;
}

// Attributes as they would be: a path the preview removed is gone; a read-only attribute that
// it cleared is off. The result is the error of a path that is not there, else 0.
DWORD AttributesNow(const ByteString& path, DWORD& attributes) {
  attributes = INVALID_FILE_ATTRIBUTES;
  if (PathGone(path)) return ERROR_FILE_NOT_FOUND;
  ByteString file(path);
  attributes = GetFileAttributesA(file.CStr());
  if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError();
  if (Find(ReadOnlyCleared, path)) attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  return 0;
}

DWORD PreviewClearReadOnly(const char* path, bool folders) {
  const ByteString name(path);
  DWORD attributes = 0;
  if (AttributesNow(name, attributes) == 0 && (attributes & FILE_ATTRIBUTE_READONLY) &&
      (folders || !(attributes & FILE_ATTRIBUTE_DIRECTORY))) {
    Add(ReadOnlyCleared, name);
    LogNote("read-only, the attribute would be cleared first", nullptr, true);
  }
  return attributes;
}

DWORD PreviewFileAttributes(const char* path) {
  DWORD attributes = 0;
  const DWORD error = AttributesNow(ByteString(path), attributes);
  if (error) SetLastError(error);
  return attributes;
}

DWORD DeleteFileError(const char* path) {
  const ByteString name(path);
  DWORD attributes = 0;
  if (const DWORD error = AttributesNow(name, attributes)) return error;
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
    return ERROR_ACCESS_DENIED;
  }
  if (!OpensForDeletion(path, attributes)) {
    const DWORD error = GetLastError();
    LogNote(error == ERROR_SHARING_VIOLATION ? "held open by another program" : "access denied",
            nullptr, true);
    return error;
  }
  Add(FileGone, name);
  return 0;
}

BOOL PreviewDeleteFile(const char* path) { return Answer(DeleteFileError(path)); }

DWORD RemoveDirectoryError(const char* path) {
  const ByteString name(path);
  DWORD attributes = 0;
  if (const DWORD error = AttributesNow(name, attributes)) return error;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ERROR_DIRECTORY;
  if (attributes & FILE_ATTRIBUTE_READONLY) return ERROR_ACCESS_DENIED;
  // Empty once what the preview removed is gone: the first entry left keeps the folder.
  ByteString pattern(name);
  pattern.AppendText("\\*", 0);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern.CStr(), &found);
  bool holds = false;
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const char* entry = found.cFileName;
      if (entry[0] == '.' && (entry[1] == 0 || (entry[1] == '.' && entry[2] == 0))) continue;
      ByteString inside(name);
      inside.AppendByte('\\').AppendText(entry, 0);
      holds = !PathGone(inside);
      if (holds) LogNote("holds ", entry, true);
    } while (!holds && FindNextFileA(search, &found));
    FindClose(search);
  }
  if (holds) return ERROR_DIR_NOT_EMPTY;
  if (!OpensForDeletion(path, attributes)) return GetLastError();
  Add(FolderGone, name);
  return 0;
}

BOOL PreviewRemoveDirectory(const char* path) { return Answer(RemoveDirectoryError(path)); }

BOOL PreviewCopyFile(const char* from, const char*) {
  return PreviewFileAttributes(from) != INVALID_FILE_ATTRIBUTES;
}

// The length of a path's volume root: "C:\" or "\\server\share\".
uint32_t RootLength(const ByteString& path) {
  if (path.ByteAt(1) == ':') return 3;
  const int32_t server = path.FindByte('\\', 2);
  const int32_t share = server < 0 ? -1 : path.FindByte('\\', static_cast<uint32_t>(server) + 1);
  return share < 0 ? path.Length() : static_cast<uint32_t>(share) + 1;
}

// The running program's file can only be renamed, and a rename stays on its volume. The name
// that the system would pick is not known before it is made.
DWORD MoveError(const char* ownPath, const char* tempDirectory) {
  const ByteString own(ownPath);
  const ByteString temp(tempDirectory);
  const uint32_t root = RootLength(own);
  const ByteString ownRoot(own.Substring(0, root));
  if (root != RootLength(temp) || !Covers(ownRoot, temp.Substring(0, root), false)) {
    return ERROR_NOT_SAME_DEVICE;
  }
  Add(FileGone, own);
  return 0;
}

BOOL PreviewMoveUninstaller(const char* ownPath, const char* tempDirectory, char* newPath) {
  uint32_t length = 0;
  for (; tempDirectory[length] && length < kTempNameBufferSize - 13; ++length) {
    newPath[length] = tempDirectory[length];
  }
  memcpy(newPath + length, "uniXXXX.tmp", 12);
  return Answer(MoveError(ownPath, tempDirectory));
}

LONG PreviewReadCount(HKEY counts, const char* name, DWORD* type, DWORD* count, DWORD* size) {
  const ByteString value(name);
  if (Find(CountDeleted, value)) return ERROR_FILE_NOT_FOUND;
  if (const Record* written = Find(CountWritten, value)) {
    *type = REG_DWORD;
    *count = written->count;
    *size = sizeof *count;
    return ERROR_SUCCESS;
  }
  return SystemChanges.readCount(counts, name, type, count, size);
}

LONG PreviewWriteCount(HKEY counts, const char* name, DWORD count) {
  DWORD type = REG_NONE;
  DWORD now = 0;
  DWORD size = sizeof now;
  if (PreviewReadCount(counts, name, &type, &now, &size) == ERROR_SUCCESS && type == REG_DWORD) {
    char note[24];
    wsprintfA(note, "it is %lu now", static_cast<unsigned long>(now));
    LogNote(note, nullptr, true);
  }
  const ByteString value(name);
  Drop(CountDeleted, value);
  Drop(CountWritten, value);
  Add(CountWritten, value, count);
  return ERROR_SUCCESS;
}

LONG PreviewDeleteCount(HKEY counts, const char* name) {
  DWORD type = REG_NONE;
  DWORD now = 0;
  DWORD size = sizeof now;
  const LONG found = PreviewReadCount(counts, name, &type, &now, &size);
  if (found != ERROR_SUCCESS && found != ERROR_MORE_DATA) return found;
  const ByteString value(name);
  Drop(CountWritten, value);
  Add(CountDeleted, value);
  return ERROR_SUCCESS;
}

LONG PreviewOpenKey(HKEY parent, const PointerList* path, const char* name, REGSAM access,
                    HKEY* result) {
  ByteString key;
  if (KeyGoneAt(path, key)) return ERROR_FILE_NOT_FOUND;
  return RegistryOpenKey(parent, name, 0, access, result);
}

// The entries at index on, passing over those the preview removed. The first one left is noted
// for the line that says why a key stays.
LONG PreviewEnumEntry(HKEY key, const PointerList* path, bool values, DWORD index, char* name,
                      DWORD* size) {
  if (!path) return SystemChanges.enumEntry(key, path, values, index, name, size);
  ByteString keyPath;
  JoinPath(*path, keyPath);
  const DWORD room = *size;
  DWORD left = 0;
  for (DWORD at = 0;; ++at) {
    *size = room;
    const LONG result = SystemChanges.enumEntry(key, nullptr, values, at, name, size);
    if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA) return result;
    if (result == ERROR_SUCCESS) {
      ByteString entry(keyPath);
      entry.AppendByte('\\').AppendText(name, 0);
      if (values ? Find(ValueGone, entry) != nullptr : KeyPathGone(entry)) continue;
    }
    if (left++ != index) continue;
    if (index == 0 && result == ERROR_SUCCESS) {
      LogNote(values ? "a value is left: " : "a subkey is left: ", name, false);
    }
    return result;
  }
}

LONG PreviewDeleteValue(HKEY key, const PointerList* path, const char* name) {
  ByteString value;
  const bool keyGone = KeyGoneAt(path, value);
  value.AppendByte('\\').AppendText(name, 0);
  if (keyGone || (path && Find(ValueGone, value))) return ERROR_FILE_NOT_FOUND;
  const LONG found = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr);
  if (found != ERROR_SUCCESS) return found;
  if (path) Add(ValueGone, value);
  return ERROR_SUCCESS;
}

// The deletion needs the right to delete the key; the NT family deletes only a key without
// subkeys, Windows 95, 98 and ME delete it with everything below.
LONG PreviewDeleteKey(HKEY parent, const PointerList* path, const char* name) {
  ByteString keyPath;
  if (KeyGoneAt(path, keyPath)) return ERROR_FILE_NOT_FOUND;
  HKEY key = nullptr;
  const LONG opened = RegistryOpenKey(parent, name, 0, DELETE | KEY_ENUMERATE_SUB_KEYS, &key);
  if (opened != ERROR_SUCCESS) return opened;
  char first[kNameBufferSize];
  DWORD size = kNameBufferSize;
  const LONG subkey = IsNtFamily() ? PreviewEnumEntry(key, path, false, 0, first, &size)
                                   : ERROR_NO_MORE_ITEMS;
  RegCloseKey(key);
  if (subkey == ERROR_SUCCESS || subkey == ERROR_MORE_DATA) return ERROR_ACCESS_DENIED;
  if (path) Add(KeyGone, keyPath);
  return ERROR_SUCCESS;
}

// The delayed move adds to the system's list of renames, a value that only a program with the
// right to set it may write. Windows 95, 98 and ME have no delayed move.
BOOL PreviewScheduleAtRestart(const char*) {
  if (!IsNtFamily()) return Answer(ERROR_CALL_NOT_IMPLEMENTED);
  HKEY key = nullptr;
  const LONG opened =
      RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0,
                    KEY_SET_VALUE, &key);
  if (opened != ERROR_SUCCESS) return Answer(static_cast<DWORD>(opened));
  RegCloseKey(key);
  return TRUE;
}

// wininit.ini is replaced whole: where it exists, it must open for writing.
int PreviewWriteWininit(const ByteString&, const char* path) {
  HANDLE probe = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    return FileWrittenWhole;
  }
  return GetLastError() == ERROR_FILE_NOT_FOUND ? FileWrittenWhole : FileWriteCannotCreate;
}

// Whether the file is of the kind its unregistration can load or start: a Win32 image, and for
// a type library also a stand-alone one. Nothing of it is loaded or run.
bool PreviewUnregisterComServer(const char* path) {
  const ByteString server(path);
  const ComServerKind serverKind = ComServerKindOf(server);
  if (serverKind == NoComServer) return false;
  // The "/unregserver" command line must fit the system's 260-character buffer.
  if (serverKind == ComServerProgram && server.Length() + 15 >= 260) return false;
  ByteString head;
  if (head.ReadFromFile(path, 0, 64) != FileReadWhole) return false;
  const ByteString& kind = head.Substring(0, 4);
  if (kind.Equals("MSFT", true) || kind.Equals("SLTG", true)) {
    return serverKind == ComTypeLibrary;
  }
  if (head.ByteAt(0) != 'M' || head.ByteAt(1) != 'Z') return false;
  const int32_t at = head.ByteAt(0x3C) | head.ByteAt(0x3D) << 8 | head.ByteAt(0x3E) << 16 |
                     head.ByteAt(0x3F) << 24;
  ByteString signature;
  return at > 0 && signature.ReadFromFile(path, static_cast<uint32_t>(at), 4) == FileReadWhole &&
         signature.ReadBE32(0) == 0x50450000;  // "PE" and two NULs
}

// A preview runs no program: the pre-uninstall command is taken to let the uninstallation go on.
int PreviewRunAndWait(char*, unsigned long*, bool* ended) {
  if (ended) *ended = false;
  return 1;
}

}  // namespace

const ChangeOperations PreviewChanges = {
    PreviewClearReadOnly,     PreviewDeleteFile,       PreviewRemoveDirectory,
    PreviewFileAttributes,    PreviewCopyFile,         PreviewMoveUninstaller,
    PreviewReadCount,         PreviewWriteCount,       PreviewDeleteCount,
    PreviewOpenKey,           PreviewEnumEntry,        PreviewDeleteValue,
    PreviewDeleteKey,         PreviewScheduleAtRestart, PreviewWriteWininit,
    PreviewUnregisterComServer, PreviewRunAndWait,
};

void ForgetPreviewRecords() {
  while (Records.Count() != 0) {
    Record* record = static_cast<Record*>(Records.Get(Records.Count() - 1));
    Records.Remove(record);
    delete record;
  }
}
