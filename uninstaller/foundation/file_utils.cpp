#include "file_utils.h"

#include <string.h>

#include "byte_string.h"

DWORD(WINAPI* TempPathSource)(DWORD, LPSTR) = GetTempPathA;
DWORD(WINAPI* TempNameProbe)(LPCSTR) = GetFileAttributesA;

namespace {

// Completes the directory in buffer (directoryLength characters, a backslash last) with "vlt",
// a number counted up from the tick count and the suffix, until the path does not exist.
char* FreeName(char* buffer, DWORD directoryLength, const char* suffix, size_t suffixLength) {
  uint32_t number = GetTickCount();
  for (;;) {
    char* end = buffer + directoryLength;
    memcpy(end, "vlt", 3);
    end += 3;
    end += wsprintfA(end, "%d", static_cast<int32_t>(number));  // a signed decimal number
    if (suffixLength) memcpy(end, suffix, suffixLength);
    end[suffixLength] = 0;
    ++number;
    if (TempNameProbe(buffer) == INVALID_FILE_ATTRIBUTES) return buffer;
  }
}

// "vlt", up to eleven characters of number, and the terminator.
const size_t kNameRoom = 3 + 11 + 1;

// Steps 2 to 4 of ReplaceFileContents (file_utils.h): true when the new file has taken the name.
bool PutInPlace(const char* newPath, const char* path) {
  // A rename never replaces a file: where there is none, the new one simply takes the name.
  if (ReplacementRename(newPath, path)) return true;
  char oldPath[kTempNameBufferSize];
  MakeNameBeside(oldPath, path);
  if (!ReplacementRename(path, oldPath)) return false;
  if (!ReplacementRename(newPath, path)) {
    ReplacementRename(oldPath, path);
    return false;
  }
  DeleteFileA(oldPath);
  return true;
}

int SystemNewFileWrite(const ByteString& contents, const char* path) {
  return contents.WriteToFile(path, CREATE_NEW);
}

}  // namespace

int (*NewFileWrite)(const ByteString&, const char*) = SystemNewFileWrite;
BOOL(WINAPI* ReplacementRename)(LPCSTR, LPCSTR) = MoveFileA;

char* MakeTempFileName(char* buffer, const char* suffix) {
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
  return FreeName(buffer, directoryLength, suffix, suffixLength);
}

bool MakeNameBeside(char* buffer, const char* path) {
  DWORD directoryLength = 0;
  for (DWORD i = 0; path[i]; ++i) {
    if (path[i] == '\\') directoryLength = i + 1;
  }
  // No backslash (a length of 0 wraps round), or no room for a name after the folder.
  if (directoryLength - 1 >= kTempNameBufferSize - kNameRoom) return false;
  memcpy(buffer, path, directoryLength);
  FreeName(buffer, directoryLength, nullptr, 0);
  return true;
}

int ReplaceFileContents(const ByteString& contents, const char* path) {
  char newPath[kTempNameBufferSize];
  if (!MakeNameBeside(newPath, path)) return FileWriteCannotCreate;
  const int written = NewFileWrite(contents, newPath);
  // A name that another program took first, or a file that could not be created, is no file
  // of this call's.
  if (written < FileWrittenShort) return written;
  if (written == FileWrittenWhole && PutInPlace(newPath, path)) return written;
  DeleteFileA(newPath);
  return FileWrittenShort;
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

namespace {

// The libraries that the common controls, the shell and the dialogs load by name on some
// system, and the version library; LoadLibraryA adds the extension.
const char kPreloadedLibraries[] =
    "UXTHEME\0DWMAPI\0CRYPTBASE\0USERENV\0PROPSYS\0OLEACC\0APPHELP\0CLBCATQ\0SETUPAPI\0"
    "MSIMG32\0VERSION\0";

}  // namespace

FARPROC KernelFunction(const char* name) {
  return GetProcAddress(GetModuleHandleA("KERNEL32.DLL"), name);
}

void RestrictLibrarySearch() {
  typedef BOOL(WINAPI * SetDefaultDirectoriesFunction)(DWORD flags);
  typedef BOOL(WINAPI * SetDirectoryFunction)(LPCSTR path);
  const SetDefaultDirectoriesFunction setDefaultDirectories =
      reinterpret_cast<SetDefaultDirectoriesFunction>(
          reinterpret_cast<void*>(KernelFunction("SetDefaultDllDirectories")));
  const SetDirectoryFunction setDirectory = reinterpret_cast<SetDirectoryFunction>(
      reinterpret_cast<void*>(KernelFunction("SetDllDirectoryA")));
  if (setDefaultDirectories) {
    setDefaultDirectories(0x800);  // LOAD_LIBRARY_SEARCH_SYSTEM32
  } else if (setDirectory) {
    setDirectory("");
  }
  for (const char* name = kPreloadedLibraries; *name; name += strlen(name) + 1) {
    LoadSystemLibrary(name);
  }
}

bool IsNtFamily() {
  OSVERSIONINFOA version;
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

DWORD WINAPI ClearReadOnly(const char* path, bool folders) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
      (folders || !(attributes & FILE_ATTRIBUTE_DIRECTORY))) {
    SetFileAttributesA(path, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
  return attributes;
}
