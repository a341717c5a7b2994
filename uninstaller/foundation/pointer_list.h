// PointerList: an ordered list of untyped pointers without duplicates.
//
// The entries live in one movable global memory block, locked while the list lives; it is
// allocated at the first entry, doubles when it must grow, and keeps its size when entries go. The list never owns what its entries point to: whoever inserts an object
// deletes it, for example by walking the list with Get before destroying it.
#pragma once

#include <windows.h>

#include <stdint.h>

class PointerList {
public:
  // Constant, as ByteString's.
  constexpr PointerList()
      : modified_(0), block_(nullptr), items_(nullptr), count_(0), capacity_(0) {}
  ~PointerList();
  PointerList(const PointerList&) = delete;
  PointerList& operator=(const PointerList&) = delete;

  int32_t Count() const { return count_; }
  bool Modified() const { return modified_ != 0; }

  void* Get(int32_t index) const;          // null when out of range
  int32_t IndexOf(const void* item) const; // -1 when absent
  // Adds item unless present (-1). 0 <= position < new count moves it there; any other
  // position, in practice -1, leaves it at the end.
  int Insert(void* item, int32_t position);
  int Move(int32_t from, int32_t to);
  int Remove(const void* item);

private:
  bool Resize(int32_t newCount);

  uint8_t modified_;
  HGLOBAL block_;
  void** items_;  // locked address of block_; entries not owned
  int32_t count_;
  int32_t capacity_;  // entries that block_ has room for
};
