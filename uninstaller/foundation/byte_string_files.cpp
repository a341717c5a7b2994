// A whole file read into a ByteString, or written from one.
#include "byte_string.h"

#include "handle_owners.h"

FileReadResult ByteString::ReadFromFile(const char* path, uint32_t offset, uint32_t maxBytes) {
  const HandleOwner file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) return FileReadCannotOpen;
  const DWORD size = SetFilePointer(file.Get(), 0, nullptr, FILE_END);
  // An offset at or past the end (or a size that cannot be found) leaves nothing to read.
  uint32_t count = size != INVALID_SET_FILE_POINTER && offset < size ? size - offset : 0;
  Release();
  if (count == 0) return FileReadNothing;
  SetFilePointer(file.Get(), static_cast<LONG>(offset), nullptr, FILE_BEGIN);
  if (maxBytes != 0 && count > maxBytes) count = maxBytes;
  if (!SetLength(count)) return FileReadShort;
  DWORD read = 0;
  if (!ReadFile(file.Get(), data_, count, &read, nullptr)) read = 0;
  return read == count ? FileReadWhole : FileReadShort;
}

FileWriteResult ByteString::WriteToFile(const char* path, DWORD creation) const {
  const HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, creation,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? FileWriteNameTaken
                                                                        : FileWriteCannotCreate;
  }
  static const uint8_t nothing = 0;
  DWORD written = 0;
  // The bytes are in the file only once it is flushed and closed without an error.
  const bool whole = WriteFile(file, length_ ? data_ : &nothing, length_, &written, nullptr) &&
                     written == length_ && FlushFileBuffers(file);
  return CloseHandle(file) && whole ? FileWrittenWhole : FileWrittenShort;
}
