#include "describe/host_file.h"

#ifdef _WIN32
#include <windows.h>

#include <filesystem>
#else
#include <sys/stat.h>
#endif

namespace {

uint32_t Le32(const std::string& bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

}  // namespace

bool FindFileVersion(const std::string& bytes, uint32_t& versionMS, uint32_t& versionLS) {
  // The version resource is a VS_VERSIONINFO record: its key "VS_VERSION_INFO" in UTF-16,
  // then, aligned to 4 bytes, the fixed file information that starts with its signature.
  std::string key;
  for (char c : std::string("VS_VERSION_INFO")) {
    key += c;
    key += '\0';
  }
  key += std::string(2, '\0');
  const std::string signature = "\xBD\x04\xEF\xFE";
  for (size_t at = bytes.find(key); at != std::string::npos; at = bytes.find(key, at + 1)) {
    // Three 16-bit fields precede the key in the record, so a match less than 6 bytes in cannot
    // belong to one.
    if (at < 6) continue;
    const size_t record = at - 6;
    size_t fixed = at + key.size();
    // Padding counts from the record, not from the start of the bytes: the key takes 32 bytes, so
    // fixed - record is 38 and 2 more bytes make 40.
    fixed += (4 - (fixed - record) % 4) % 4;
    if (fixed + 16 <= bytes.size() && bytes.compare(fixed, 4, signature) == 0) {
      versionMS = Le32(bytes, fixed + 8);
      versionLS = Le32(bytes, fixed + 12);
      return true;
    }
  }
  return false;
}

bool LastWriteTime(const std::string& path, uint32_t& timeHigh, uint32_t& timeLow,
                   std::string& error) {
#ifdef _WIN32
  // The wide path, so that a name in any script opens whatever the system's ANSI code page.
  HANDLE file = CreateFileW(std::filesystem::u8path(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = "cannot be opened";
    return false;
  }
  FILETIME written;
  const BOOL read = GetFileTime(file, nullptr, nullptr, &written);
  CloseHandle(file);
  if (!read) {
    error = "its time cannot be read";
    return false;
  }
  timeHigh = written.dwHighDateTime;
  timeLow = written.dwLowDateTime;
  return true;
#else
  struct stat status;
  if (stat(path.c_str(), &status) != 0) {
    error = "cannot be read";
    return false;
  }
  const int64_t kSecondsFrom1601To1970 = 11644473600;
  const int64_t seconds = static_cast<int64_t>(status.st_mtim.tv_sec) + kSecondsFrom1601To1970;
  if (seconds < 0) {
    error = "was last written before 1601";
    return false;
  }
  const uint64_t time = static_cast<uint64_t>(seconds) * 10000000u +
                        static_cast<uint64_t>(status.st_mtim.tv_nsec) / 100;
  timeHigh = static_cast<uint32_t>(time >> 32);
  timeLow = static_cast<uint32_t>(time);
  return true;
#endif
}
