// The removal passes, run in a fixed order once the start-up has succeeded.
#pragma once

#include "run_state.h"

// Runs every pass. False ends the run early with exit code 0 (a failed registry check).
bool RunRemovalPasses(RunState& run);
