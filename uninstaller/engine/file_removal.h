// The passes that delete the installed files, move the uninstaller out of the application's
// folder and remove the directories.
#pragma once

#include "engine/run_state.h"
#include "foundation/byte_string.h"

// Deletes the Files section's files; those that stay go to FilesNotRemoved, and those in use
// (access denied, sharing violation) also to filesInUse, each followed by CR LF. Then shows
// the step marker kFilesMarker. The files that the passes before it keep (kept_files.h) and the
// uninstaller's own file are left alone, whatever their spelling, and so are folders.
void RunFilePass(const RunState& run, ByteString& filesInUse);

// Moves the uninstaller's own file into the temporary directory, unless it lies in the Windows
// directory itself; run.ownPath follows the move. The current directory becomes "c:\" either
// way, so that no directory of the installation is held open.
//
// The name is one that GetTempFileNameA reserved with a file of its own. The NT family moves
// onto that file with MoveFileExA, which replaces it. Windows 95, 98 and ME have no such move:
// there the reserving file is deleted and MoveFileA takes the name, unless another program has
// taken it in between, and then the next name is tried, a few at most.
void MoveOutOfTheWay(RunState& run);

// Removes the Directories section's directories in their order; those that stay go to
// DirectoriesNotRemoved. Then shows the step marker kDirectoriesMarker.
void RunDirectoryPass(const RunState& run);
