// Movable, zero-initialised global memory blocks: the storage of ByteString, and so of the
// PointerList that keeps its entries in one.
#pragma once

#include <windows.h>

const UINT kGlobalBlockFlags = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Reallocates an unlocked block (or null for none yet) to exactly newSize bytes, keeping the
// first min(oldSize, newSize) bytes. A block that cannot grow in place, such as a discarded
// empty one, is replaced by a fresh copy. Returns the block to use from now on, or null when no
// memory could be had; the old block is then still valid.
HGLOBAL ResizeGlobalBlock(HGLOBAL block, SIZE_T oldSize, SIZE_T newSize);
