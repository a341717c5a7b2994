/*
 * Reads a file's fixed version numbers through the system's version library and compares two such
 * versions. The library is looked up at the first read, and its functions are kept for later ones.
 * The two output numbers are written only when the result is VersionRead; otherwise they keep the
 * caller's values.
 */
#include "file_version.h"

#include <string.h>
#include <windows.h>

#include "foundation/file_utils.h"

namespace {

typedef DWORD(WINAPI* InfoSizeFunction)(LPCSTR path, LPDWORD ignored);
typedef BOOL(WINAPI* InfoFunction)(LPCSTR path, DWORD ignored, DWORD size, LPVOID buffer);
typedef BOOL(WINAPI* QueryFunction)(LPCVOID block, LPCSTR subBlock, LPVOID* value, PUINT size);

// The version library's functions, from the system directory, looked up at the first read:
// GetFileVersionInfoSizeA, GetFileVersionInfoA and VerQueryValueA, or null.
FARPROC versionFunctions[3];
bool versionFunctionsLookedUp = false;
// The names lie one after another, each ended by a NUL, in the order of the indexes that
// VersionFunction takes. The lookup steps over a name and its NUL: the first has 23 characters, so
// the second starts at 24.
const char kVersionFunctions[] = "GetFileVersionInfoSizeA\0GetFileVersionInfoA\0VerQueryValueA";

template <typename FunctionType>
FunctionType VersionFunction(int index) {
  return reinterpret_cast<FunctionType>(reinterpret_cast<void*>(versionFunctions[index]));
}

}  // namespace

int ReadFileVersion(const char* path, uint32_t& mostSignificant, uint32_t& leastSignificant) {
  if (!versionFunctionsLookedUp) {
    versionFunctionsLookedUp = true;
    const HMODULE library = LoadSystemLibrary("VERSION");
    const char* name = kVersionFunctions;
    for (FARPROC& function : versionFunctions) {
      function = library ? GetProcAddress(library, name) : nullptr;
      name += strlen(name) + 1;
    }
  }
  const InfoSizeFunction infoSize = VersionFunction<InfoSizeFunction>(0);
  const InfoFunction info = VersionFunction<InfoFunction>(1);
  const QueryFunction query = VersionFunction<QueryFunction>(2);
  // A system without the version library has no version information to give.
  DWORD ignored = 0;
  const DWORD size = infoSize && info && query ? infoSize(path, &ignored) : 0;
  if (size == 0) return VersionMissing;
  // GMEM_FIXED makes the handle the memory's own address, so it serves as the buffer without a
  // lock.
  HGLOBAL buffer = GlobalAlloc(GMEM_FIXED, size);
  if (!buffer) return VersionNoMemory;
  int result = VersionUnreadable;
  if (info(path, 0, size, buffer)) {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    char root[] = "\\";
    if (query(buffer, root, reinterpret_cast<void**>(&fixed), &fixedSize) && fixed &&
        fixedSize >= sizeof(VS_FIXEDFILEINFO)) {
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
  if (secondMS != firstMS) return secondMS > firstMS ? 1 : -1;
  if (secondLS != firstLS) return secondLS > firstLS ? 1 : -1;
  return 0;
}
