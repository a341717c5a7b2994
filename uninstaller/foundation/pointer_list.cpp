#include "pointer_list.h"

#include "global_block.h"

#include <string.h>

PointerList::~PointerList() {
  if (block_) {
    GlobalUnlock(block_);
    GlobalFree(block_);
  }
}

// Room for newCount entries: a block that must grow doubles (from four entries), so that a list
// built or used as a stack entry by entry reallocates only now and then; it keeps its size when
// the list gets shorter. False leaves the list as it was.
bool PointerList::Resize(int32_t newCount) {
  if (newCount <= capacity_) {
    count_ = newCount;
    return true;
  }
  int32_t capacity = capacity_ ? capacity_ * 2 : 4;
  if (capacity < newCount) capacity = newCount;
  if (block_) GlobalUnlock(block_);
  HGLOBAL block = ResizeGlobalBlock(block_, static_cast<SIZE_T>(capacity_) * sizeof(void*),
                                    static_cast<SIZE_T>(capacity) * sizeof(void*));
  if (!block) {
    items_ = block_ ? static_cast<void**>(GlobalLock(block_)) : nullptr;
    return false;
  }
  block_ = block;
  items_ = static_cast<void**>(GlobalLock(block_));
  if (!items_) {
    capacity_ = 0;
    count_ = 0;
    return false;
  }
  capacity_ = capacity;
  count_ = newCount;
  return true;
}

void* PointerList::Get(int32_t index) const {
  return index >= 0 && index < count_ ? items_[index] : nullptr;
}

int32_t PointerList::IndexOf(const void* item) const {
  for (int32_t i = 0; i < count_; ++i) {
    if (items_[i] == item) return i;
  }
  return -1;
}

int PointerList::Insert(void* item, int32_t position) {
  if (IndexOf(item) != -1) return -1;
  modified_ = 1;
  if (!Resize(count_ + 1)) return -1;
  items_[count_ - 1] = item;
  if (position >= 0 && position < count_) Move(count_ - 1, position);
  return 1;
}

int PointerList::Move(int32_t from, int32_t to) {
  if (from == to || from < 0 || to < 0 || from > count_ - 1 || to > count_ - 1) return -1;
  modified_ = 1;
  void* taken = items_[from];
  if (from < to) {
    memmove(items_ + from, items_ + from + 1, static_cast<size_t>(to - from) * sizeof(void*));
  } else {
    memmove(items_ + to + 1, items_ + to, static_cast<size_t>(from - to) * sizeof(void*));
  }
  items_[to] = taken;
  return 1;
}

int PointerList::Remove(const void* item) {
  const int32_t index = IndexOf(item);
  if (index == -1) return -1;
  modified_ = 1;
  memmove(items_ + index, items_ + index + 1,
          static_cast<size_t>(count_ - index - 1) * sizeof(void*));
  Resize(count_ - 1);
  return 1;
}
