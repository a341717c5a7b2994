/*
 * Resizes through GlobalReAlloc first, and falls back to allocating, copying and freeing.
 */
#include "global_block.h"

#include <string.h>

HGLOBAL ResizeGlobalBlock(HGLOBAL block, SIZE_T oldSize, SIZE_T newSize) {
  if (block) {
    HGLOBAL resized = GlobalReAlloc(block, newSize, kGlobalBlockFlags);
    if (resized) return resized;
  }
  HGLOBAL fresh = GlobalAlloc(kGlobalBlockFlags, newSize);
  if (!fresh) return nullptr;
  if (block) {
    void* to = GlobalLock(fresh);
    const void* from = GlobalLock(block);
    // The smaller size bounds the copy: growing 4 bytes to 8 copies 4 and leaves the rest zero.
    if (to && from) memcpy(to, from, newSize < oldSize ? newSize : oldSize);
    GlobalUnlock(fresh);
    GlobalUnlock(block);
    GlobalFree(block);
  }
  return fresh;
}
