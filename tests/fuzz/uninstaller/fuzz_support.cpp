#include "fuzz_support.h"

#include <stdlib.h>

#include <new>

#include "../win32_stand_in.h"
#include "engine/removal_state.h"
#include "engine/run_log.h"
#include "info/message_table.h"
#include "window/dialog_template.h"
#include "window/images.h"

namespace {

// Deletes the entries and starts the list afresh: removing them one by one would search the
// list for each.
template <typename Entry>
void Empty(PointerList& list) {
  for (int32_t i = 0; i < list.Count(); ++i) delete static_cast<Entry*>(list.Get(i));
  list.~PointerList();
  new (&list) PointerList;
}

}  // namespace

void ResetUninstaller() {
  CloseRunLog();
  Empty<MessageEntry>(MessageTable);
  LanguageId = 1;
  Empty<ImageEntry>(ImageTable);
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
