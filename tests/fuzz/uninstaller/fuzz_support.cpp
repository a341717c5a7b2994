#include "fuzz_support.h"

#include <stdlib.h>

#include "../win32_stand_in.h"
#include "engine/removal_state.h"
#include "engine/run_log.h"
#include "info/message_table.h"
#include "window/dialog_template.h"
#include "window/images.h"

void ResetUninstaller() {
  CloseRunLog();
  while (MessageTable.Count() > 0) {
    MessageEntry* entry = static_cast<MessageEntry*>(MessageTable.Get(MessageTable.Count() - 1));
    MessageTable.Remove(entry);
    delete entry;
  }
  LanguageId = 1;
  while (ImageTable.Count() > 0) {
    ImageEntry* entry = static_cast<ImageEntry*>(ImageTable.Get(ImageTable.Count() - 1));
    ImageTable.Remove(entry);
    delete entry;
  }
  FilesNotRemoved.Assign(static_cast<const char*>(nullptr));
  DirectoriesNotRemoved.Assign(static_cast<const char*>(nullptr));
  KeysNotRemoved.Assign(static_cast<const char*>(nullptr));
  RestartNeeded = false;
  CurrentWindow = nullptr;
  DpiScale = 1000;
  stand_in::Reset();
}

void Require(bool condition) {
  if (!condition) abort();
}
