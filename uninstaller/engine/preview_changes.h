// A preview ("/PREVIEW"): the removal passes run as in a silent run, and every change that they
// would make is only recorded. The records answer the passes' later queries (is the file still
// there, is the folder empty, which subkeys are left, what is the count now) as the system
// would once those changes were made, and each change is first tried against what the real one
// would meet (a file held open, a key that cannot be deleted), so that every decision and every
// outcome is the one a real run would log.
#pragma once

#include "engine/changes.h"

extern const ChangeOperations PreviewChanges;

// Forgets every record: the state is the system's own again.
void ForgetPreviewRecords();
