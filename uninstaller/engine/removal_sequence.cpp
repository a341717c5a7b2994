#include "removal_sequence.h"

#include "message_loop.h"
#include "registry_removal.h"

// The passes are to release the shared files, put back backups, delete the installed files,
// move the uninstaller out of the way, remove the directories and the registry entries, and
// schedule what was in use for deletion at restart, each completed pass showing its step
// marker. Only the registry check and the registry pass are built yet; the others only show
// their markers.
bool RunRemovalPasses(RunState& run) {
  if (!RunRegistryCheck(run)) return false;
  for (int marker = 62; marker <= 65; ++marker) ShowStepMarker(marker);
  RunRegistryPass(run);
  return true;
}
