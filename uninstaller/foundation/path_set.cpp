#include "path_set.h"

uint32_t* PathSet::Slot(uint32_t* table, uint32_t slots, const uint8_t* bytes,
                        uint32_t length) const {
  uint32_t hash = 2166136261u;
  for (uint32_t i = 0; i < length; ++i) {
    hash = (hash ^ (folding_ ? FoldByte(bytes[i]) : bytes[i])) * 16777619u;
  }
  for (;; ++hash) {
    uint32_t* slot = table + 3 * (hash & (slots - 1));
    if (slot[0] == 0) return slot;
    if (slot[1] != length) continue;
    const uint8_t* there = paths_.Data() + (slot[0] - 1);
    uint32_t i = 0;
    while (i < length && (folding_ ? FoldByte(there[i]) == FoldByte(bytes[i])
                                   : there[i] == bytes[i])) {
      ++i;
    }
    if (i == length) return slot;
  }
}

uint32_t* PathSet::Find(const uint8_t* bytes, uint32_t length) const {
  if (used_ == 0) return nullptr;
  uint32_t* slot = Slot(reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(table_.Data())),
                        slots_, bytes, length);
  return slot[0] ? slot + 2 : nullptr;
}

// Twice the slots, the paths entered again; false when there is no memory for them.
bool PathSet::Grow() {
  const uint32_t slots = slots_ ? slots_ * 2 : 64;
  ByteString grown;
  if (!grown.SetLength(slots * 12)) return false;
  uint32_t* to = reinterpret_cast<uint32_t*>(grown.MutableData());
  const uint32_t* from = reinterpret_cast<const uint32_t*>(table_.Data());
  for (uint32_t i = 0; i < 3 * slots_; i += 3) {
    if (from[i]) {
      uint32_t* slot = Slot(to, slots, paths_.Data() + (from[i] - 1), from[i + 1]);
      slot[0] = from[i];
      slot[1] = from[i + 1];
      slot[2] = from[i + 2];
    }
  }
  table_.Assign(grown);
  if (table_.Length() != slots * 12) return false;
  slots_ = slots;
  return true;
}

uint32_t* PathSet::Add(const ByteString& path, uint32_t number, bool& added) {
  added = false;
  // Without memory to grow, the set still answers for the paths that it holds.
  const bool room = (used_ + 1) * 2 <= slots_ || Grow();
  if (slots_ == 0) return nullptr;
  uint32_t* slot = Slot(reinterpret_cast<uint32_t*>(table_.MutableData()), slots_, path.Data(),
                        path.Length());
  if (slot[0]) return slot + 2;
  if (!room) return nullptr;
  const uint32_t offset = paths_.Length();
  paths_.Append(path);
  if (paths_.Length() != offset + path.Length()) return nullptr;
  slot[0] = offset + 1;
  slot[1] = path.Length();
  slot[2] = number;
  ++used_;
  added = true;
  return slot + 2;
}

void PathSet::Clear() {
  paths_.SetLength(0);
  table_.SetLength(0);
  slots_ = used_ = 0;
}
