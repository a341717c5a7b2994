#include "removal_sequence.h"

#include "engine/backup_pass.h"
#include "engine/file_removal.h"
#include "engine/kept_files.h"
#include "engine/registry_removal.h"
#include "engine/removal_state.h"
#include "engine/restart_deletion.h"
#include "engine/shared_files.h"

namespace {

// What could not be deleted now goes when Windows next starts: the uninstaller's own file
// (normally moved to the temporary directory by then) and the files that were in use. A
// restart is needed only for an in-use file whose deletion is scheduled; one that could not be
// scheduled stays, as FilesNotRemoved already says.
void ScheduleLeftovers(const RunState& run, const ByteString& filesInUse) {
  RestartNeeded = ScheduleDeletesAtRestart(run.noRemoveSelf ? nullptr : &run.ownPath, filesInUse);
}

}  // namespace

bool RunRemovalPasses(RunState& run) {
  if (!RunRegistryCheck(run)) return false;
  // A backup's target was there before the installation: neither the shared-file pass nor the
  // file pass removes it.
  KeepBackupTargets(run.sections.backups);
  RunSharedFilePass(run);
  RunBackupPass(run);
  ByteString filesInUse;
  RunFilePass(run, filesInUse);
  MoveOutOfTheWay(run);
  RunDirectoryPass(run);
  RunRegistryPass(run);
  ScheduleLeftovers(run, filesInUse);
  return true;
}
