#include "pointer_list.h"

#include <string.h>

void* PointerList::Get(int32_t index) const {
  return index >= 0 && index < Count() ? Items()[index] : nullptr;
}

int32_t PointerList::IndexOf(const void* item) const {
  for (int32_t i = 0; i < Count(); ++i) {
    if (Items()[i] == item) return i;
  }
  return -1;
}

int PointerList::Insert(void* item, int32_t position) {
  if (IndexOf(item) != -1) return -1;
  modified_ = 1;
  const int32_t count = Count();
  items_.AppendText(reinterpret_cast<const char*>(&item), sizeof item);
  if (Count() == count) return -1;  // no memory for it
  if (position >= 0 && position < count + 1) Move(count, position);
  return 1;
}

int PointerList::Move(int32_t from, int32_t to) {
  const int32_t count = Count();
  if (from == to || from < 0 || to < 0 || from > count - 1 || to > count - 1) return -1;
  modified_ = 1;
  void** items = Items();
  void* taken = items[from];
  if (from < to) {
    memmove(items + from, items + from + 1, static_cast<size_t>(to - from) * sizeof(void*));
  } else {
    memmove(items + to + 1, items + to, static_cast<size_t>(from - to) * sizeof(void*));
  }
  items[to] = taken;
  return 1;
}

int PointerList::Remove(const void* item) {
  const int32_t index = IndexOf(item);
  if (index == -1) return -1;
  modified_ = 1;
  items_.Erase(static_cast<uint32_t>(index) * sizeof(void*), sizeof(void*));
  return 1;
}
