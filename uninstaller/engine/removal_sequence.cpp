#include "removal_sequence.h"

#include "message_loop.h"

// The passes are to release the shared files, put back backups, delete the installed files,
// move the uninstaller out of the way, remove the directories and the registry entries, and
// schedule what was in use for deletion at restart, each completed pass showing its step
// marker. None of them is built yet: the run only shows the markers.
bool RunRemovalPasses(RunState&) {
  for (int marker = 61; marker <= 65; ++marker) ShowStepMarker(marker);
  return true;
}
