/*
 * Holds process-wide removal results; the lists start empty, and any text counts as leftovers.
 */
#include "removal_state.h"

ByteString FilesNotRemoved;
ByteString DirectoriesNotRemoved;
ByteString KeysNotRemoved;
bool RestartNeeded = false;

bool AnythingNotRemoved() {
  return DirectoriesNotRemoved.Length() != 0 || FilesNotRemoved.Length() != 0 ||
         KeysNotRemoved.Length() != 0;
}
