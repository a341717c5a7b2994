#include "registry_removal.h"

#include "engine/message_loop.h"
#include "engine/registry_walk.h"
#include "engine/run_log.h"
#include "engine/run_texts.h"
#include "foundation/file_utils.h"
#include "foundation/pointer_list.h"
#include "info/message_table.h"
#include "info/window_controls.h"

namespace {

// The section's records come in this order, and the roots are walked in it.
HKEY const kRoots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS};
const char* const kRootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                  "HKEY_LOCAL_MACHINE", "HKEY_USERS"};
const int kRootCount = 4;

RegistrySection SectionOf(const RunState& run) {
  return RegistrySection{run.sections.registry.Data(), run.sections.registry.Length()};
}

bool RemovalWouldHaveAccess(const RegistrySection& section) {
  uint32_t cursor = 0;  // runs on from one root's records into the next
  for (int root = 0; root < kRootCount; ++root) {
    // The caller has to test soundness first: the walk returns false for damage as well as for a
    // denial, and here both would be reported as denied access.
    if (!WalkRegistryKey(kRoots[root], section, &cursor, true, nullptr)) return false;
  }
  return true;
}

}  // namespace

bool RunRegistryCheck(const RunState& run) {
  const RegistrySection section = SectionOf(run);
  const char* refusal = nullptr;
  UINT style = MB_OK;
  const char* outcome = "passed";
  if (section.length == 0) {
    outcome = "nothing recorded";
  } else if (!RegistrySectionIsSound(section)) {
    outcome = "the Registry section is damaged";
    refusal = kCorruptInformation;
    style = MB_ICONERROR;
  } else if (!IsNtFamily()) {
    outcome = "not needed on this system";
  } else if (!RemovalWouldHaveAccess(section)) {
    outcome = "access to a recorded key is denied";
    refusal = MessageText(2);
  }
  // A refusal ends the uninstallation.
  LogText("Registry check: ");
  LogLine(outcome, refusal ? "; the uninstallation " PREVIEW_WORDS("ends", "would end") : nullptr);
  if (refusal) {
    if (!run.silent) ShowMessage(run.window, refusal, style);
    return false;
  }
  ShowStepMarker(kRegistryCheckMarker);
  return true;
}

void RunRegistryPass(const RunState& run) {
  const RegistrySection section = SectionOf(run);
  // The check has ended every run whose section is damaged; this keeps the pass sound alone.
  if (section.length == 0 || !RegistrySectionIsSound(section)) return;
  // An empty root record still moves this by 8 bytes, so four empty roots end at 32.
  uint32_t cursor = 0;
  for (int root = 0; root < kRootCount; ++root) {
    // Each root needs a new stack because its name is never taken off: Software under root 1 is
    // listed as HKEY_CURRENT_USER\Software.
    PointerList pathStack;
    pathStack.Insert(const_cast<char*>(kRootNames[root]), -1);
    // The result can be ignored: removal mode carries on past a denied key, and damage was ruled
    // out above.
    WalkRegistryKey(kRoots[root], section, &cursor, false, &pathStack);
  }
}
