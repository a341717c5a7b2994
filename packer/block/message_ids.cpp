/*
 * Holds the table of message uses and looks entries up by using the id as the index.
 */
#include "block/message_ids.h"

// The entry at index i must have id i, since FindMessageUse does not compare ids; a row out of
// place would describe the wrong message.
const MessageUse kMessageUses[kMessageUseCount] = {
    {0, "caption: title of the window and of every message box (%s: application name)", true},
    {1, "confirmation question before anything is removed (%s: application name)", true},
    {2, "notice that the registry check on an NT-family system failed; the run then ends", false},
    {3, "question whether to put backed-up files back", false},
    {4, "question of the \"Remove shared file\" dialog (%s: the shared file's path)", true},
    {5, "Details heading above the files that could not be removed", false},
    {6, "Details heading above the directories that could not be removed", false},
    {7, "Details heading above the registry keys that could not be removed", false},
    {8, "restart question", false},
    {9, "label of the shared-file dialog's \"yes to all\" button", false},
    {10, "label of the shared-file dialog's \"no to all\" button", false},
    {11, "label of the shared-file dialog's \"yes\" button", false},
    {12, "label of the shared-file dialog's \"no\" button", false},
};

// Ids below 0 or from 13 up give null. Otherwise the pointer refers to the constant table, so the
// caller does not free it.
const MessageUse* FindMessageUse(int32_t id) {
  return id >= 0 && id < kMessageUseCount ? &kMessageUses[id] : nullptr;
}
