#include "registry_removal.h"

#include "engine/message_loop.h"

// The registry walk is not built yet: the check lets every run go on, and the pass leaves the
// registry as it is.
bool RunRegistryCheck(const RunState&) {
  ShowStepMarker(61);
  return true;
}

void RunRegistryPass(const RunState&) {}
