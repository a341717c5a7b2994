#include "file_identity.h"

#include <windows.h>

#include "file_utils.h"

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

typedef DWORD(WINAPI* LongPathFunction)(LPCSTR, LPSTR, DWORD);

}  // namespace

void ExpandShortNames(ByteString& path) {
  const uint32_t root = RootLength(path);
  if (root == 0) return;
  ByteString expanded;
  expanded.AssignBytes(path.Data(), root);
  uint32_t start = root;
  bool found = true;
  while (start < path.Length()) {
    int32_t end = path.FindByte('\\', start);
    if (end < 0) end = static_cast<int32_t>(path.Length());
    // The part up to the next backslash (none between two of them), looked up when it may be
    // a short name.
    const uint32_t at = expanded.Length();
    const uint32_t count = static_cast<uint32_t>(end) - start;
    if (count != 0) expanded.AppendText(reinterpret_cast<const char*>(path.Data()) + start, count);
    if (found && expanded.FindByte('~', at) >= 0) {
      WIN32_FIND_DATAA data;
      const HANDLE search = FindFirstFileA(expanded.CStr(), &data);
      found = search != INVALID_HANDLE_VALUE;
      if (found) {
        FindClose(search);
        expanded.SetLength(at);
        expanded.Append(data.cFileName);
      }
    }
    if (end < static_cast<int32_t>(path.Length())) expanded.AppendByte('\\');
    start = static_cast<uint32_t>(end) + 1;
  }
  path.Assign(expanded);
}

void FileIdentity(const ByteString& path, ByteString& identity) {
  // Longer paths name no file that the ANSI functions reach: such a path stays as it is.
  // The identity's memory, kept from call to call, holds the path for the system's call.
  char full[kPathRoom];
  char* name = nullptr;
  identity.Assign(path);
  const DWORD length = GetFullPathNameA(identity.CStr(), kPathRoom, full, &name);
  if (length != 0 && length < kPathRoom) identity.AssignBytes(full, length);
  // A name that the system generated for a long one always holds a '~': a path without one is
  // its own long form, and needs no look-up in its folders.
  if (identity.FindByte('~', 0) >= 0) {
    // Windows 95 lacks GetLongPathNameA.
    const LongPathFunction longPath = reinterpret_cast<LongPathFunction>(
        reinterpret_cast<void*>(KernelFunction("GetLongPathNameA")));
    char longForm[kPathRoom];
    const DWORD longLength = longPath ? longPath(identity.CStr(), longForm, kPathRoom) : 0;
    if (longLength != 0 && longLength < kPathRoom) {
      identity.AssignBytes(longForm, longLength);
    } else {
      ExpandShortNames(identity);
    }
  }
  if (identity.Length() != 0) {
    CharUpperBuffA(reinterpret_cast<char*>(identity.MutableData()), identity.Length());
  }
}
