// The message table: the texts the uninstaller shows, in the user's language, loaded from the
// language block of the interface bundle.
//
// Language block: language id, entry count, then entries of (message id, text length, text);
// all numbers 32-bit big-endian and signed.
#pragma once

#include <stdint.h>

#include "foundation/byte_string.h"
#include "foundation/pointer_list.h"

struct MessageEntry {
  ByteString text;
  int32_t id;
};

// Entries in the order of the language block; they live until the process ends.
extern PointerList MessageTable;
// 1 until a language block is loaded; picks the language variant of template texts.
extern int32_t LanguageId;

// Appends the block's entries to MessageTable and sets LanguageId. Loading stops at the first
// entry that does not lie wholly inside the block; the entries before it stay.
void LoadMessageTable(const ByteString& languageBlock);

// The text of the first entry with this id, cut at a NUL byte; an empty text when there is
// none. Valid until the next MessageText call for the same id.
const char* MessageText(int32_t id);
