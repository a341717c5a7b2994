#include "file_removal.h"

#include "engine/changes.h"
#include "engine/file_holders.h"
#include "engine/kept_files.h"
#include "engine/message_loop.h"
#include "engine/removal_state.h"
#include "engine/run_log.h"
#include "engine/restart_deletion.h"
#include "foundation/file_identity.h"
#include "foundation/file_utils.h"
#include "info/section_lines.h"
#include "info/window_controls.h"

namespace {

const DWORD kPathBufferSize = 260;

void AppendLine(ByteString& list, const ByteString& path) {
  list.Append(path);
  list.AppendText("\r\n", 0);
}

bool AlreadyGone(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Why the file pass leaves a file that the passes before it keep.
const char* const KeptWhy[] = {
    nullptr,
    // Whether the backup pass put the original back or left a file that another program wrote
    // since, it stays.
    "File " PREVIEW_WORDS("kept", "would stay")
    ", a backup's target that was there before the installation",
    "File " PREVIEW_WORDS("kept, the shared-file pass kept it",
                          "would stay, the shared-file pass would keep it"),
    // Only a run that asks keeps a copy: a preview runs silently.
    "File kept, the backup pass kept it as the only original",
    // The running uninstaller cannot be deleted; it moves out of the way next and is deleted
    // at restart under its new name.
    "File left to the uninstaller's move, it is the uninstaller itself",
};

}  // namespace

void RunFilePass(const RunState& run, ByteString& filesInUse) {
  KeepFile(run.ownPath, KeptUninstaller);
  int32_t cursor = 0;
  ByteString path;
  ByteString identity;
  while (NextSectionLine(run.sections.files, cursor, path, true)) {
    if (!IsFullPath(path)) {
      LogItem("File line " PREVIEW_WORDS("", "would be ") "skipped, not a full path", path);
      continue;
    }
    FileIdentity(path, identity);
    if (const KeptReason kept = FindKept(identity)) {
      LogItem(KeptWhy[kept], path);
      continue;
    }
    // A folder is the folder pass's to remove, where the Directories section lists it: its
    // attributes stay as they are.
    const DWORD attributes = RunChanges->clearReadOnly(path.CStr(), false);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      LogItem("File line names a folder, left to the folder pass", path);
      continue;
    }
    if (RunChanges->deleteFile(path.CStr())) {
      LogItem(LOG_NOTED "File " PREVIEW_WORDS("", "would be ") "removed", path);
      continue;
    }
    const DWORD error = GetLastError();
    if (AlreadyGone(error)) {
      LogItem("File missing", path);
      continue;
    }
    const bool inUse = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
    // The list and the log name the programs that hold the file, where the system can tell.
    ByteString named(path);
    if (inUse && !run.preview) AppendFileHolders(path.CStr(), named);
    AppendLine(FilesNotRemoved, named);
    if (inUse) {
      AppendLine(filesInUse, path);
      LogItem(LOG_NOTED "File " PREVIEW_WORDS("in use,", "would stay, in use;")
              " left for deletion at restart",
              named);
    } else {
      LogItem(LOG_NOTED "File could not be " PREVIEW_WORDS("removed", "removed, it would stay"),
              path);
    }
  }
  ShowStepMarker(kFilesMarker);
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
    bool moved = false;
    if (tempLength != 0 && tempLength < kPathBufferSize) {
      moved = RunChanges->moveUninstaller(run.ownPath.CStr(), tempDirectory, tempName) != 0;
    }
    if (moved) {
      if (RunLogActive()) {
        LogText("Uninstaller " PREVIEW_WORDS("", "would be ")
                "moved out of the application's folder: ");
        LogBytes(run.ownPath);
        LogText(" to ");
        LogText(tempName);
        LogEndLine();
      }
      run.ownPath.Assign(tempName);
    } else {
      LogItem("Uninstaller could not be moved out of the application's folder", run.ownPath);
    }
  } else {
    LogItem("Uninstaller " PREVIEW_WORDS("not", "would not be")
            " moved, it lies in the Windows directory",
            run.ownPath);
  }
  // The current directory leaves the application's folder, which it would keep from being
  // removed, for one that every system has.
  SetCurrentDirectoryA(windowsDirectory);
}

void RunDirectoryPass(const RunState& run) {
  int32_t cursor = 0;
  ByteString path;
  while (NextSectionLine(run.sections.directories, cursor, path, true)) {
    if (!IsFullPath(path)) {
      LogItem("Folder line " PREVIEW_WORDS("", "would be ") "skipped, not a full path", path);
      continue;
    }
    RunChanges->clearReadOnly(path.CStr(), true);
    if (RunChanges->removeDirectory(path.CStr())) {
      LogItem("Folder " PREVIEW_WORDS("", "would be ") "removed", path);
      continue;
    }
    const DWORD error = GetLastError();
    if (AlreadyGone(error)) {
      LogItem("Folder missing", path);
      continue;
    }
    AppendLine(DirectoriesNotRemoved, path);
    LogItem(error == ERROR_DIR_NOT_EMPTY
                ? LOG_NOTED "Folder " PREVIEW_WORDS("not removed", "would stay") ", not empty"
                : LOG_NOTED "Folder could not be " PREVIEW_WORDS("removed", "removed, it would stay"),
            path);
  }
  ShowStepMarker(kDirectoriesMarker);
}
