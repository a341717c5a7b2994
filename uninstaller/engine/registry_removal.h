// The registry check and the registry pass of the removal sequence.
#pragma once

#include "engine/run_state.h"

// Pass 1: on NT-family systems with a non-empty Registry section, checks that every recorded key could be removed; on failure shows message 2 (unless silent, owner the window) and returns false, and the run ends with exit code 0. Otherwise shows step marker 61 and returns true.
bool RunRegistryCheck(const RunState& run);
// Pass 7: removes the recorded values and keys under the four roots; keys that stay go to KeysNotRemoved.
void RunRegistryPass(const RunState& run);
