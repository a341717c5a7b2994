// The passes that delete the installed files, move the uninstaller out of the application's
// folder and remove the directories.
#pragma once

#include "engine/run_state.h"
#include "foundation/byte_string.h"

// Deletes the Files section's files; those that stay go to FilesNotRemoved, and those in use
// (access denied, sharing violation) also to filesInUse, each followed by CR LF. Then shows
// the step marker kFilesMarker. The targets of backups and the uninstaller's own file are left
// alone.
void RunFilePass(const RunState& run, ByteString& filesInUse);

// Moves the uninstaller's own file into the temporary directory, unless it lies in the Windows
// directory itself; run.ownPath follows the move. The current directory becomes "c:\" either
// way, so that no directory of the installation is held open.
void MoveOutOfTheWay(RunState& run);

// Removes the Directories section's directories in their order; those that stay go to
// DirectoriesNotRemoved. Then shows the step marker kDirectoriesMarker.
void RunDirectoryPass(const RunState& run);
