// What the removal passes leave for the finish and the Details dialog.
#pragma once

#include "foundation/byte_string.h"

// Full paths that could not be removed, each followed by CR LF.
extern ByteString FilesNotRemoved;
extern ByteString DirectoriesNotRemoved;
extern ByteString KeysNotRemoved;
// Set when something was scheduled for deletion at the next start of Windows.
extern bool RestartNeeded;

// True when any of the three lists holds something.
bool AnythingNotRemoved();
