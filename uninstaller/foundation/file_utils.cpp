#include "file_utils.h"

#include <string.h>

#include "byte_string.h"

DWORD(WINAPI* TempPathSource)(DWORD, LPSTR) = GetTempPathA;
DWORD(WINAPI* TempNameProbe)(LPCSTR) = GetFileAttributesA;

namespace {

// Writes value as a signed decimal number; returns the number of characters (at most 11).
int FormatSigned(int32_t value, char* out) {
  char digits[12];
  int count = 0;
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  int written = 0;
  if (value < 0) out[written++] = '-';
  while (count) out[written++] = digits[--count];
  out[written] = 0;
  return written;
}

}  // namespace

char* MakeTempFileName(char* buffer, const char* suffix) {
  // "vlt", up to eleven characters of number, and the terminator.
  const size_t kNameRoom = 3 + 11 + 1;
  memset(buffer, 0, kTempNameBufferSize);
  size_t suffixLength = suffix ? strlen(suffix) : 0;
  if (suffixLength > kTempNameBufferSize - 3 - kNameRoom) {
    suffixLength = kTempNameBufferSize - 3 - kNameRoom;  // a suffix that cannot fit is cut
  }
  DWORD directoryLength = TempPathSource(kTempNameBufferSize, buffer);
  if (directoryLength != 0 && directoryLength < kTempNameBufferSize &&
      buffer[directoryLength - 1] != '\\') {
    buffer[directoryLength++] = '\\';
  }
  // No temporary directory, or one too long for a whole name in the buffer: use C:\.
  if (directoryLength == 0 || directoryLength + kNameRoom + suffixLength > kTempNameBufferSize) {
    memcpy(buffer, "C:\\", 4);
    directoryLength = 3;
  }
  uint32_t number = GetTickCount();
  for (;;) {
    char* end = buffer + directoryLength;
    memcpy(end, "vlt", 3);
    end += 3;
    end += FormatSigned(static_cast<int32_t>(number), end);
    if (suffixLength) memcpy(end, suffix, suffixLength);
    end[suffixLength] = 0;
    ++number;
    if (TempNameProbe(buffer) == INVALID_FILE_ATTRIBUTES) return buffer;
  }
}

HMODULE LoadSystemLibrary(const char* name) {
  char path[MAX_PATH + 16];
  const UINT length = GetSystemDirectoryA(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  char* end = path + length;
  if (end[-1] != '\\') *end++ = '\\';
  while ((*end++ = *name++) != 0) {
  }
  return LoadLibraryA(path);
}

bool IsNtFamily() {
  OSVERSIONINFOA version;
  memset(&version, 0, sizeof version);
  version.dwOSVersionInfoSize = sizeof version;
  return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

bool IsFullPath(const ByteString& path) {
  const uint8_t drive = FoldByte(path.ByteAt(0));
  if (drive >= 'A' && drive <= 'Z' && path.ByteAt(1) == ':' && path.ByteAt(2) == '\\') return true;
  if (path.ByteAt(0) != '\\' || path.ByteAt(1) != '\\') return false;
  // "\\server\share\...": a server name, a backslash, a share name, then the path inside it.
  const int32_t afterServer = path.FindByte('\\', 2);
  if (afterServer <= 2) return false;
  const int32_t afterShare = path.FindByte('\\', static_cast<uint32_t>(afterServer) + 1);
  return afterShare > afterServer + 1 && path.IsValidIndex(afterShare + 1);
}

DWORD ClearReadOnly(const char* path, bool folders) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
      (folders || !(attributes & FILE_ATTRIBUTE_DIRECTORY))) {
    SetFileAttributesA(path, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
  return attributes;
}
