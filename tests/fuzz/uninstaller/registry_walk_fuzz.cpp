// The Registry section, walked by the check and then by the removal, against the stand-in's
// registry. First byte: bit 0 the NT family, bit 1 a silent run, bit 2 a run log; the next four
// bytes seed which keys exist, refuse access, or hold more than recorded. The rest is the
// section.
#include "fuzz_support.h"

#include "../win32_stand_in.h"
#include "engine/registry_removal.h"
#include "engine/registry_walk.h"
#include "engine/removal_state.h"
#include "engine/run_log.h"
#include "engine/run_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  FreshRun fresh;
  stand_in::ntFamily = (data[0] & 1) != 0;
  stand_in::registrySeed = static_cast<uint32_t>(data[1]) << 24 | static_cast<uint32_t>(data[2]) << 16 |
                           static_cast<uint32_t>(data[3]) << 8 | data[4];
  if (data[0] & 4) OpenRunLog("C:\\run.log");

  RunState run;
  run.instance = nullptr;
  run.silent = (data[0] & 2) != 0;
  run.noRemoveSelf = false;
  run.window = nullptr;
  run.sections.registry.AssignBytes(data + 5, static_cast<uint32_t>(size - 5));
  const RegistrySection section{run.sections.registry.Data(), run.sections.registry.Length()};

  // Skipping stops inside the section, and at its end when the section is damaged.
  uint32_t cursor = 0;
  const bool sound = RegistrySectionIsSound(section);
  for (int root = 0; root < 4; ++root) {
    const bool skipped = SkipKeyRecord(section, &cursor);
    Require(cursor <= section.length);
    if (!skipped) {
      Require(!sound && cursor == section.length);
      break;
    }
  }

  const bool passed = RunRegistryCheck(run);
  Require(stand_in::OpenKeyHandles() == 0);
  Require(!passed || sound || section.length == 0);
  // The removal pass is sound on its own too: it runs whatever the check said.
  RunRegistryPass(run);
  Require(stand_in::OpenKeyHandles() == 0);
  // Each key that stays is listed once, with CR LF.
  Require(KeysNotRemoved.Length() == 0 ||
          KeysNotRemoved.FindTextBackward("\r\n", 0, true) ==
              static_cast<int32_t>(KeysNotRemoved.Length()) - 2);
  CloseRunLog();
  Require(stand_in::OpenFileHandles() == 0);
  return 0;
}
