// The backup pass: files that the installation replaced go back where the file there is still
// the one the installation left, or their backup copies are discarded.
#pragma once

#include "engine/run_state.h"

// Asks message 3 (not in silent runs, which discard), then shows the step marker
// kBackupsMarker. Yes puts back, No discards; a question dismissed or not shown keeps every
// copy. A backup copy that is kept, the only original left, is named in FilesNotRemoved and
// kept from the file pass (kept_files.h).
void RunBackupPass(const RunState& run);

enum BackupTarget {
  TargetRestorable = 1,   // missing, or still with the expected last-write time and version
  TargetChanged = -1,     // another last-write time or version: written since the installation
  TargetUnreadable = -2,  // there, but it cannot be opened (in use, access denied)
};

// Whether the backup may go back over its target.
BackupTarget CheckBackupTarget(const char* targetPath, uint32_t versionMS, uint32_t versionLS,
                               uint32_t timeHigh, uint32_t timeLow);
