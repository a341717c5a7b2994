#include "file_removal.h"

#include "engine/message_loop.h"
#include "engine/removal_state.h"
#include "engine/restart_deletion.h"
#include "foundation/file_utils.h"
#include "info/section_lines.h"

namespace {

const DWORD kPathBufferSize = 260;

void AppendLine(ByteString& list, const ByteString& path) {
  list.Append(path);
  list.AppendText("\r\n", 0);
}

bool AlreadyGone(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

void RunFilePass(const RunState& run, ByteString& filesInUse) {
  int32_t cursor = 0;
  ByteString path;
  while (NextSectionLine(run.sections.files, cursor, path, true)) {
    if (!IsFullPath(path)) continue;
    ClearReadOnly(path.CStr());
    if (DeleteFileA(path.CStr())) continue;
    const DWORD error = GetLastError();
    if (!AlreadyGone(error)) AppendLine(FilesNotRemoved, path);
    if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
      AppendLine(filesInUse, path);
    }
  }
  ShowStepMarker(64);
}

void MoveOutOfTheWay(RunState& run) {
  char windowsDirectory[kPathBufferSize + 1] = {0};
  const UINT length = WindowsDirectorySource(windowsDirectory, kPathBufferSize);
  ByteString windows(length < kPathBufferSize ? windowsDirectory : "");
  ByteString ownDirectory(run.ownPath);
  const int32_t backslash = ownDirectory.FindTextBackward("\\", 0, true);
  if (backslash >= 0) {
    ownDirectory.Erase(static_cast<uint32_t>(backslash), ownDirectory.Length() - backslash);
  }
  windows.ToUpper();
  ownDirectory.ToUpper();
  if (!ownDirectory.Equals(windows, true)) {
    char tempDirectory[kPathBufferSize + 1] = {0};
    char tempName[kPathBufferSize + 1] = {0};
    const DWORD tempLength = GetTempPathA(kPathBufferSize, tempDirectory);
    if (tempLength != 0 && tempLength < kPathBufferSize &&
        GetTempFileNameA(tempDirectory, "uni", 0, tempName) != 0) {
      DeleteFileA(tempName);
      if (MoveFileA(run.ownPath.CStr(), tempName)) run.ownPath.Assign(tempName);
    }
  }
  SetCurrentDirectoryA("c:\\");
}

void RunDirectoryPass(const RunState& run) {
  int32_t cursor = 0;
  ByteString path;
  while (NextSectionLine(run.sections.directories, cursor, path, true)) {
    if (!IsFullPath(path)) continue;
    ClearReadOnly(path.CStr());
    if (RemoveDirectoryA(path.CStr())) continue;
    if (!AlreadyGone(GetLastError())) AppendLine(DirectoriesNotRemoved, path);
  }
  ShowStepMarker(65);
}
