// PluginText: the plug-in's length-counted text.
//
// The bytes live on the process heap in one block of exactly length + 1 bytes, the last being
// a NUL so that the text can be handed to the host and to the registry as it is. An empty text
// holds no block. Positions past the end are clamped, so no operation reads or writes outside
// the text.
#pragma once

#include <stdint.h>

class PluginText {
public:
  PluginText() : length_(0), data_(nullptr) {}
  explicit PluginText(const char* text);  // a copy of the text up to its NUL; null: empty
  PluginText(PluginText&& other);
  ~PluginText();
  PluginText(const PluginText&) = delete;
  PluginText& operator=(const PluginText&) = delete;

  uint32_t Length() const { return length_; }
  // NUL-terminated; valid until the next change of this text.
  const char* CStr() const { return data_ ? data_ : ""; }

  // Becomes a copy of count bytes of source from start.
  void AssignRange(const PluginText& source, uint32_t start, uint32_t count);
  // Position of the first occurrence of text at or after start, or -1.
  int32_t Find(const char* text, uint32_t start) const;
  void Erase(uint32_t start, uint32_t count);
  void Insert(uint32_t position, const PluginText& text);

private:
  // Builds the new contents in a fresh block before the old one is freed, so bytes may come
  // from this text itself.
  void Replace(uint32_t position, uint32_t removeCount, const char* bytes, uint32_t insertCount);

  uint32_t length_;
  char* data_;  // owned: length_ + 1 bytes on the process heap, or null when empty
};
