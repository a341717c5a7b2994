/*
 * Edits a heap-held text by rebuilding it. Construction from a C string, assignment, erasing and
 * insertion all end in Replace, which swaps one range of the text for other bytes in a new block.
 * The public methods bring positions and counts into range first, because Replace subtracts them
 * unsigned and checks nothing itself.
 */
#include "plugin_text.h"

#include <windows.h>

namespace {

// A plain loop: the plug-in links no C runtime, so there is no memcpy to call.
void CopyBytes(char* target, const char* source, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) target[i] = source[i];
}

uint32_t TextLength(const char* text) {
  uint32_t length = 0;
  while (text[length]) ++length;
  return length;
}

}  // namespace

PluginText::PluginText(const char* text) : length_(0), data_(nullptr) {
  // Replace reads length_ and data_, so both are initialised first. If its allocation fails, the
  // new text is empty.
  if (text) Replace(0, 0, text, TextLength(text));
}

PluginText::PluginText(PluginText&& other) : length_(other.length_), data_(other.data_) {
  // The source gives up the block, so its destructor does not free it a second time.
  other.length_ = 0;
  other.data_ = nullptr;
}

PluginText::~PluginText() {
  if (data_) HeapFree(GetProcessHeap(), 0, data_);
}

void PluginText::AssignRange(const PluginText& source, uint32_t start, uint32_t count) {
  if (start > source.length_) start = source.length_;
  // Comparing with the remaining length avoids start + count, which could wrap.
  if (count > source.length_ - start) count = source.length_ - start;
  Replace(0, length_, source.CStr() + start, count);
}

int32_t PluginText::Find(const char* text, uint32_t start) const {
  const uint32_t needle = TextLength(text);
  // Keeps length_ - needle below from wrapping; it also means an empty text's null data_ is never
  // read.
  if (needle > length_) return -1;
  for (uint32_t at = start; at <= length_ - needle; ++at) {
    uint32_t matched = 0;
    while (matched < needle && data_[at + matched] == text[matched]) ++matched;
    if (matched == needle) return static_cast<int32_t>(at);
  }
  return -1;
}

void PluginText::Erase(uint32_t start, uint32_t count) {
  if (start > length_) return;
  if (count > length_ - start) count = length_ - start;
  Replace(start, count, nullptr, 0);
}

void PluginText::Insert(uint32_t position, const PluginText& text) {
  if (position > length_) position = length_;
  Replace(position, 0, text.CStr(), text.length_);
}

void PluginText::Replace(uint32_t position, uint32_t removeCount, const char* bytes,
                         uint32_t insertCount) {
  // Removing 3 bytes at 1 from "a<b>c" and inserting "xy" gives 5 - 3 + 2 = 4: "a", "xy", "c".
  const uint32_t newLength = length_ - removeCount + insertCount;
  char* block = nullptr;
  if (newLength) {
    block = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, newLength + 1));
    // Out of memory: the text stays as it was.
    if (!block) return;
    CopyBytes(block, CStr(), position);
    CopyBytes(block + position, bytes, insertCount);
    CopyBytes(block + position + insertCount, CStr() + position + removeCount,
              length_ - position - removeCount);
    block[newLength] = '\0';
  }
  if (data_) HeapFree(GetProcessHeap(), 0, data_);
  data_ = block;
  length_ = newLength;
}
