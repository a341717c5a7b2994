// PointerList: an ordered list of untyped pointers without duplicates.
//
// The entries are the bytes of a ByteString, one pointer after another: its block is allocated
// at the first entry, at least doubles when it must grow, and keeps its size when entries go.
// The list never owns what its entries point to: whoever inserts an object deletes it, for
// example by walking the list with Get before destroying it.
#pragma once

#include <stdint.h>

#include "foundation/byte_string.h"

class PointerList {
public:
  // Constant, as ByteString's.
  constexpr PointerList() : modified_(0), items_(ByteString::kConstant) {}
  PointerList(const PointerList&) = delete;
  PointerList& operator=(const PointerList&) = delete;

  int32_t Count() const { return static_cast<int32_t>(items_.Length() / sizeof(void*)); }
  bool Modified() const { return modified_ != 0; }

  void* Get(int32_t index) const;          // null when out of range
  int32_t IndexOf(const void* item) const; // -1 when absent
  // Adds item unless present (-1). 0 <= position < new count moves it there; any other
  // position, in practice -1, leaves it at the end.
  int Insert(void* item, int32_t position);
  int Move(int32_t from, int32_t to);
  int Remove(const void* item);

private:
  void** Items() const { return reinterpret_cast<void**>(const_cast<uint8_t*>(items_.Data())); }

  uint8_t modified_;
  ByteString items_;  // the entries' bytes; entries not owned
};
