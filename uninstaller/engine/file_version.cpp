/*
 * Reads a file's fixed version numbers through a temporary copy of its version resource, and
 * orders two such numbers half by half.
 */
#include "file_version.h"

#include <windows.h>

int ReadFileVersion(const char* path, uint32_t& mostSignificant, uint32_t& leastSignificant) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  if (size == 0) return VersionMissing;
  HGLOBAL buffer = GlobalAlloc(GMEM_FIXED, size);
  if (!buffer) return VersionNoMemory;
  int result = VersionUnreadable;
  if (GetFileVersionInfoA(path, 0, size, buffer)) {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    char root[] = "\\";
    if (VerQueryValueA(buffer, root, reinterpret_cast<void**>(&fixed), &fixedSize) && fixed &&
        fixedSize >= sizeof(VS_FIXEDFILEINFO)) {
      // fixed points into buffer, so both halves are copied out before GlobalFree.
      mostSignificant = fixed->dwFileVersionMS;
      leastSignificant = fixed->dwFileVersionLS;
      result = VersionRead;
    } else {
      result = VersionNoFixedInfo;
    }
  }
  GlobalFree(buffer);
  return result;
}

int CompareVersions(uint32_t firstMS, uint32_t firstLS, uint32_t secondMS, uint32_t secondLS) {
  // 1.2 against 1.10 compares 0x00010002 with 0x0001000A and returns 1, whatever the low halves
  // hold.
  if (secondMS != firstMS) return secondMS > firstMS ? 1 : -1;
  if (secondLS != firstLS) return secondLS > firstLS ? 1 : -1;
  return 0;
}
