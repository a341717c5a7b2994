#include "file_identity.h"

#include <windows.h>

namespace {

const DWORD kPathRoom = MAX_PATH + 1;

// The length of a full path's volume root: "C:\" or "\\server\share\"; 0 for anything else.
uint32_t RootLength(const ByteString& path) {
  if (path.ByteAt(1) == ':' && path.ByteAt(2) == '\\') return 3;
  if (path.ByteAt(0) != '\\' || path.ByteAt(1) != '\\') return 0;
  const int32_t server = path.FindByte('\\', 2);
  const int32_t share = server < 0 ? -1 : path.FindByte('\\', static_cast<uint32_t>(server) + 1);
  return share < 0 ? 0 : static_cast<uint32_t>(share) + 1;
}

// Calls a path function of the system that writes into a buffer and answers the length it
// wrote, or the room it needs with its NUL; false when it fails.
template <typename Call>
bool IntoString(ByteString& out, Call call) {
  DWORD room = kPathRoom;
  for (int tries = 0; tries < 2; ++tries) {
    if (!out.SetLength(room)) return false;
    const DWORD length = call(reinterpret_cast<char*>(out.MutableData()), room);
    if (length == 0) return false;
    if (length < room) return out.SetLength(length);
    room = length + 1;
  }
  return false;
}

typedef DWORD(WINAPI* LongPathFunction)(LPCSTR, LPSTR, DWORD);

}  // namespace

void ExpandShortNames(ByteString& path) {
  const uint32_t root = RootLength(path);
  if (root == 0) return;
  ByteString expanded;
  expanded.AssignBytes(path.Data(), root);
  ByteString part;
  uint32_t start = root;
  bool found = true;
  while (start < path.Length()) {
    int32_t end = path.FindByte('\\', start);
    if (end < 0) end = static_cast<int32_t>(path.Length());
    part.AssignBytes(path.Data() + start, static_cast<uint32_t>(end) - start);
    // A pattern's wildcards would find other files.
    if (found && part.FindByte('~', 0) >= 0 && part.FindByte('*', 0) < 0 &&
        part.FindByte('?', 0) < 0) {
      ByteString probe(expanded);
      probe.Append(part);
      WIN32_FIND_DATAA data;
      const HANDLE search = FindFirstFileA(probe.CStr(), &data);
      found = search != INVALID_HANDLE_VALUE;
      if (found) {
        FindClose(search);
        part.Assign(data.cFileName);
      }
    }
    expanded.Append(part);
    if (end < static_cast<int32_t>(path.Length())) expanded.AppendByte('\\');
    start = static_cast<uint32_t>(end) + 1;
  }
  path.Assign(expanded);
}

void FileIdentity(const ByteString& path, ByteString& identity) {
  ByteString source(path);
  const char* text = source.CStr();
  if (!IntoString(identity, [text](char* buffer, DWORD room) {
        char* name = nullptr;
        return GetFullPathNameA(text, room, buffer, &name);
      })) {
    identity.Assign(path);
  }
  // A name that the system generated for a long one always holds a '~': a path without one is
  // its own long form, and needs no look-up in its folders.
  if (identity.FindByte('~', 0) >= 0) {
    // Windows 95 lacks GetLongPathNameA.
    const LongPathFunction longPath = reinterpret_cast<LongPathFunction>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("KERNEL32.DLL"), "GetLongPathNameA")));
    source.Assign(identity);
    const char* full = source.CStr();
    if (!longPath || !IntoString(identity, [full, longPath](char* buffer, DWORD room) {
          return longPath(full, buffer, room);
        })) {
      identity.Assign(source);
      ExpandShortNames(identity);
    }
  }
  if (identity.Length() != 0) {
    CharUpperBuffA(reinterpret_cast<char*>(identity.MutableData()), identity.Length());
  }
}
