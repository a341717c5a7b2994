// The backup pass: files that the installation replaced go back where the file there is still
// the one the installation left, or their backup copies are discarded.
#pragma once

#include "engine/run_state.h"

// Asks message 3 (not in silent runs, which discard), then shows step marker 63.
void RunBackupPass(const RunState& run);

// True when the target is missing, or still has the expected last-write time and version.
bool TargetMayBeRestored(const char* targetPath, uint32_t versionMS, uint32_t versionLS,
                         uint32_t timeHigh, uint32_t timeLow);
