#include "message_table.h"

#include <new>

PointerList MessageTable;
int32_t LanguageId = 1;

void LoadMessageTable(const ByteString& languageBlock) {
  LanguageId = languageBlock.ReadBE32(0);
  const int32_t count = languageBlock.ReadBE32(4);
  uint32_t cursor = 8;
  // Every entry takes at least 8 bytes of the block, so a count that lies ends the loop at the
  // end of the block.
  for (int32_t index = 0; index < count; ++index) {
    const int32_t id = languageBlock.ReadBE32(cursor);
    const uint32_t length = static_cast<uint32_t>(languageBlock.ReadBE32(cursor + 4));
    // The cursor never passes the end of the block, so cursor + 8 cannot wrap.
    if (!RangeFits(cursor + 8, length, languageBlock.Length())) return;
    MessageEntry* entry = new (std::nothrow) MessageEntry;
    if (!entry) return;
    entry->text.AssignBytes(languageBlock.Data() + cursor + 8, length);
    entry->id = id;
    MessageTable.Insert(entry, -1);
    cursor += 8 + length;
  }
}

const char* MessageText(int32_t id) {
  for (int32_t index = 0; index < MessageTable.Count(); ++index) {
    MessageEntry* entry = static_cast<MessageEntry*>(MessageTable.Get(index));
    if (entry->id == id) return entry->text.CStr();
  }
  return "";
}
