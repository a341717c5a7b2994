// The two removal passes that work on the registry: the access check before anything is
// removed, and the removal of the recorded values and keys.
#pragma once

#include "engine/run_state.h"

// Pass 1: on NT-family systems with a non-empty Registry section, checks that every recorded
// key could be removed; on failure shows message 2 (unless silent, owner the window) and
// returns false, and the run ends with exit code 0. Otherwise shows the step marker
// kRegistryCheckMarker and returns true.
// A Registry section that is cut off or nests too deep ends the run the same way on every
// system, with the corrupt-information error instead of message 2: nothing is removed on the
// strength of a record that cannot be read whole.
bool RunRegistryCheck(const RunState& run);
// Pass 7: removes the recorded values and keys under the four roots; keys that stay go to KeysNotRemoved.
void RunRegistryPass(const RunState& run);
