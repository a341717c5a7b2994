/*
 * Holds the removal's outcome in globals, so passes can add to it without passing it along.
 */
#include "removal_state.h"

ByteString FilesNotRemoved(ByteString::kConstant);
ByteString DirectoriesNotRemoved(ByteString::kConstant);
ByteString KeysNotRemoved(ByteString::kConstant);
bool RestartNeeded = false;

bool AnythingNotRemoved() {
  // RestartNeeded alone does not count.
  return DirectoriesNotRemoved.Length() != 0 || FilesNotRemoved.Length() != 0 ||
         KeysNotRemoved.Length() != 0;
}
