// The language block: language id, entry count, and entries of id, length and text.
#include "fuzz_support.h"

#include "info/message_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FreshRun fresh;
  const ByteString block = BytesOf(data, size);
  LoadMessageTable(block);
  uint64_t total = 0;
  for (int32_t i = 0; i < MessageTable.Count(); ++i) {
    const MessageEntry* entry = static_cast<const MessageEntry*>(MessageTable.Get(i));
    total += 8 + entry->text.Length();
  }
  Require(total + (MessageTable.Count() ? 8 : 0) <= size);
  for (int32_t id = 0; id <= 12; ++id) {
    ByteString text(MessageText(id));
    FillPlaceholder(text, "Example Application");
  }
  for (int32_t i = 0; i < MessageTable.Count(); ++i) {
    const MessageEntry* entry = static_cast<const MessageEntry*>(MessageTable.Get(i));
    const char* text = MessageText(entry->id);
    Require(strlen(text) <= size);
  }
  // A second load appends to what is there.
  const int32_t before = MessageTable.Count();
  LoadMessageTable(block);
  Require(MessageTable.Count() == 2 * before);
  return 0;
}
