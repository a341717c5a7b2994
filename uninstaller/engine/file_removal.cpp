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

bool AlreadyGone(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Why the file pass leaves a file that the passes before it keep, after the word "File".
const char* const KeptWhy[] = {
    nullptr,
    // Whether the backup pass put the original back or left a file that another program wrote
    // since, it stays.
    PREVIEW_WORDS("kept", "would stay")
    ", a backup's target that was there before the installation",
    PREVIEW_WORDS("kept, the shared-file pass kept it",
                  "would stay, the shared-file pass would keep it"),
    // Only a run that asks keeps a copy: a preview runs silently.
    "kept, the backup pass kept it as the only original",
    // The running uninstaller cannot be deleted; it moves out of the way next and is deleted
    // at restart under its new name.
    "left to the uninstaller's move, it is the uninstaller itself",
};

// "File what: item" and "Folder what: item", the lines of the file and folder passes.
void LogFile(const char* what, const ByteString& item) {
  LogText("File ");
  LogItem(what, item);
}
void LogFolder(const char* what, const ByteString& item) {
  LogText("Folder ");
  LogItem(what, item);
}

}  // namespace

void RunFilePass(const RunState& run, ByteString& filesInUse) {
  KeepFile(run.ownPath, KeptUninstaller);
  int32_t cursor = 0;
  ByteString path;
  ByteString identity;
  while (NextSectionLine(run.sections.files, cursor, path, true)) {
    if (!IsFullPath(path)) {
      LogFile(kLineSkipped + 1, path);
      continue;
    }
    FileIdentity(path, identity);
    if (const KeptReason kept = FindKept(identity)) {
      LogFile(KeptWhy[kept], path);
      continue;
    }
    // A folder is the folder pass's to remove, where the Directories section lists it: its
    // attributes stay as they are.
    const DWORD attributes = RunChanges->clearReadOnly(path.CStr(), false);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      LogFile("line names a folder, left to the folder pass", path);
      continue;
    }
    if (RunChanges->deleteFile(path.CStr())) {
      LogFile(LOG_NOTED PREVIEW_WORDS("", "would be ") "removed", path);
      continue;
    }
    const DWORD error = GetLastError();
    if (AlreadyGone(error)) {
      LogFile("missing", path);
      continue;
    }
    const bool inUse = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
    // The list and the log name the programs that hold the file, where the system can tell.
    ByteString named(path);
    if (inUse && !run.preview) AppendFileHolders(path.CStr(), named);
    FilesNotRemoved.AppendLine(named);
    if (inUse) {
      filesInUse.AppendLine(path);
      LogFile(LOG_NOTED PREVIEW_WORDS("in use,", "would stay, in use;")
              " left for deletion at restart",
              named);
    } else {
      LogFile(LOG_NOTED "could not be " PREVIEW_WORDS("removed", "removed, it would stay"), path);
    }
  }
  ShowStepMarker(kFilesMarker);
}

void MoveOutOfTheWay(RunState& run) {
  char windowsDirectory[kPathBufferSize + 1];
  const UINT length = WindowsDirectorySource(windowsDirectory, kPathBufferSize);
  ByteString windows(length != 0 && length < kPathBufferSize ? windowsDirectory : "");
  ByteString ownDirectory(run.ownPath);
  const int32_t backslash = ownDirectory.FindLastByte('\\');
  if (backslash >= 0) ownDirectory.SetLength(static_cast<uint32_t>(backslash));
  // The two compare in any letter case.
  if (!ownDirectory.Equals(windows, false)) {
    char tempDirectory[kPathBufferSize + 1];
    char tempName[kPathBufferSize + 1];  // written by a move that succeeds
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
      LogFolder(kLineSkipped + 1, path);
      continue;
    }
    RunChanges->clearReadOnly(path.CStr(), true);
    if (RunChanges->removeDirectory(path.CStr())) {
      LogFolder(PREVIEW_WORDS("", "would be ") "removed", path);
      continue;
    }
    const DWORD error = GetLastError();
    if (AlreadyGone(error)) {
      LogFolder("missing", path);
      continue;
    }
    DirectoriesNotRemoved.AppendLine(path);
    LogFolder(error == ERROR_DIR_NOT_EMPTY
                  ? LOG_NOTED PREVIEW_WORDS("not removed", "would stay") ", not empty"
                  : LOG_NOTED "could not be " PREVIEW_WORDS("removed", "removed, it would stay"),
              path);
  }
  ShowStepMarker(kDirectoriesMarker);
}
