#include "file_utils.h"

#include <string.h>

#include "byte_string.h"
#include "global_block.h"

DWORD(WINAPI* TempPathSource)(DWORD, LPSTR) = GetTempPathA;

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

int ByteString::ReadFromFile(const char* path, uint32_t offset, uint32_t maxBytes) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -3;
  const DWORD size = SetFilePointer(file, 0, nullptr, FILE_END);
  // An offset at or past the end (or a size that cannot be found) leaves nothing to read.
  uint32_t count = size != INVALID_SET_FILE_POINTER && offset < size ? size - offset : 0;
  if (count == 0) {
    CloseHandle(file);
    Release();
    block_ = GlobalAlloc(kGlobalBlockFlags, 0);
    return -2;
  }
  SetFilePointer(file, static_cast<LONG>(offset), nullptr, FILE_BEGIN);
  if (maxBytes != 0 && count > maxBytes) count = maxBytes;
  Release();
  block_ = GlobalAlloc(kGlobalBlockFlags, count);
  data_ = block_ ? static_cast<uint8_t*>(GlobalLock(block_)) : nullptr;
  if (!data_) {
    CloseHandle(file);
    return -1;
  }
  length_ = count;
  DWORD read = 0;
  if (!ReadFile(file, data_, count, &read, nullptr)) read = 0;
  CloseHandle(file);
  return read == count ? 1 : -1;
}

int ByteString::WriteToFile(const char* path) const {
  HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -3;
  static const uint8_t nothing = 0;
  DWORD written = 0;
  if (!WriteFile(file, length_ ? data_ : &nothing, length_, &written, nullptr)) written = 0;
  CloseHandle(file);
  return written == length_ ? 1 : -2;
}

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
    if (GetFileAttributesA(buffer) == INVALID_FILE_ATTRIBUTES) return buffer;
  }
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

void ClearReadOnly(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    SetFileAttributesA(path, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
}
