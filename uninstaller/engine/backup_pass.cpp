#include "backup_pass.h"

#include "engine/changes.h"
#include "engine/file_version.h"
#include "engine/kept_files.h"
#include "engine/message_loop.h"
#include "engine/removal_state.h"
#include "engine/run_log.h"
#include "engine/run_texts.h"
#include "foundation/file_utils.h"
#include "info/message_table.h"
#include "info/section_lines.h"
#include "info/window_controls.h"

namespace {

// "Backup what: target (copy backup)".
void LogBackup(const char* what, const BackupLine& backup) {
  if (!RunLogActive()) return;
  LogText("Backup ");
  LogText(what);
  LogText(": ");
  LogBytes(backup.targetPath);
  LogText(" (copy ");
  LogBytes(backup.backupPath);
  LogText(")");
  LogEndLine();
}

// The copy is the user's only original: it stays, whatever Files lists, and the Details list
// names it.
void KeepCopy(const BackupLine& backup) {
  FilesNotRemoved.AppendLine(backup.backupPath);
  KeepFile(backup.backupPath, KeptBackupCopy);
}

// Deletes the copy; deleted, when given, is the log's line for a copy deleted.
void DeleteCopy(BackupLine& backup, const char* deleted) {
  if (!RunChanges->deleteFile(backup.backupPath.CStr())) {
    deleted = LOG_NOTED
        "copy could not be " PREVIEW_WORDS("deleted", "deleted, it would stay");
  }
  if (deleted) LogBackup(deleted, backup);
}

void RestoreBackup(BackupLine& backup) {
  if (!IsFullPath(backup.backupPath) || !IsFullPath(backup.targetPath)) {
    LogBackup("line skipped, not full paths", backup);
    return;
  }
  const char* target = backup.targetPath.CStr();
  bool keepCopy = false;
  switch (CheckBackupTarget(target, backup.versionMS, backup.versionLS, backup.timeHigh,
                            backup.timeLow)) {
    case TargetRestorable:
      keepCopy = !RunChanges->copyFile(backup.backupPath.CStr(), target);
      LogBackup(keepCopy ? "could not be put back, its copy kept" : "put back",
                backup);
      break;
    case TargetChanged:
      LogBackup("not put back, the target changed since the installation", backup);
      break;
    case TargetUnreadable:
      // The target may still be the installed file, held by a running program.
      keepCopy = true;
      LogBackup("not put back, the target could not be read; its copy kept", backup);
      break;
  }
  if (keepCopy) {
    KeepCopy(backup);
  } else {
    DeleteCopy(backup, nullptr);
  }
}

// Nobody said whether the originals go back: each stays where it is, target and copy alike.
void LeaveBackup(BackupLine& backup) {
  LogBackup("not put back, the question was not answered; its copy kept", backup);
  KeepCopy(backup);
}

}  // namespace

BackupTarget CheckBackupTarget(const char* targetPath, uint32_t versionMS, uint32_t versionLS,
                               uint32_t timeHigh, uint32_t timeLow) {
  HANDLE file = CreateFileA(targetPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // Read at once, before another call can replace it. A missing file or folder leaves nothing to
    // overwrite, so it counts as restorable; any other error does not.
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? TargetRestorable
                                                                          : TargetUnreadable;
  }
  FILETIME written = {0, 0};
  const BOOL timeRead = GetFileTime(file, nullptr, nullptr, &written);
  CloseHandle(file);
  // FILETIME holds the low half first, the reverse of the parameter order.
  const FILETIME expected = {timeLow, timeHigh};
  if (!timeRead || CompareFileTime(&written, &expected) != 0) return TargetChanged;
  // A file without version information counts as version 0.0.0.0, as the installer records it
  // for such a file.
  uint32_t targetMS = 0;
  uint32_t targetLS = 0;
  // The zeros above stand if the file has no version to read.
  ReadFileVersion(targetPath, targetMS, targetLS);
  // Only equality counts: against a recorded 2.0, both 1.9 and 2.1 mean that the target has
  // changed.
  return CompareVersions(targetMS, targetLS, versionMS, versionLS) == 0 ? TargetRestorable
                                                                        : TargetChanged;
}

void RunBackupPass(const RunState& run) {
  const ByteString& section = run.sections.backups;
  if (section.Length() > 2) {
    // Only Yes puts back and only No discards: a box that was dismissed, or could not be
    // shown, leaves every backup as it is.
    const int answer = run.silent ? IDNO : ShowMessage(run.window, MessageText(3), MB_YESNO);
    int32_t cursor = 0;
    ByteString line;
    BackupLine backup;
    while (NextSectionLine(section, cursor, line, true)) {
      ReadBackupLine(line, backup);
      if (answer == IDYES) {
        RestoreBackup(backup);
      } else if (!IsFullPath(backup.backupPath)) {
        // Without the answer Yes only the copy is acted on: it must have a full path.
        LogBackup(kLineSkipped + 1, backup);  // "line ...", after the word "Backup "
      } else if (answer == IDNO) {
        DeleteCopy(backup, PREVIEW_WORDS("", "would be ") "discarded");
      } else {
        LeaveBackup(backup);
      }
    }
  }
  ShowStepMarker(kBackupsMarker);
}
