// PathSet: a set of paths (or any byte strings), each with a number, in an open-addressing hash
// table, so that a look-up takes a few comparisons however many paths there are.
//
// The set keeps a copy of each path's bytes as given. A folding set compares and hashes them
// through FoldByte, as every comparison whose exact flag is false does: byte by byte, the trail
// bytes of double-byte characters too. An exact set compares the bytes as they are.
#pragma once

#include "foundation/byte_string.h"

class PathSet {
public:
  explicit constexpr PathSet(bool folding)
      : paths_(ByteString::kConstant), table_(ByteString::kConstant), slots_(0), used_(0),
        folding_(folding) {}

  uint32_t Count() const { return used_; }
  // The number of the path equal to the bytes, or null when there is none. The address is valid
  // until the next Add or Clear.
  uint32_t* Find(const uint8_t* bytes, uint32_t length) const;
  uint32_t* Find(const ByteString& path) const { return Find(path.Data(), path.Length()); }
  // Adds the path with the number unless an equal one is there; added says which. The number of
  // the path, the new one's or the one there, as Find; null when there is no memory for it.
  uint32_t* Add(const ByteString& path, uint32_t number, bool& added);
  // Forgets every path.
  void Clear();

private:
  // The slot that holds the path equal to the bytes, or the empty one where it would go.
  uint32_t* Slot(uint32_t* table, uint32_t slots, const uint8_t* bytes, uint32_t length) const;
  bool Grow();

  ByteString paths_;  // the paths' bytes, one after another
  ByteString table_;  // three numbers a slot: offset in paths_ + 1 (0: empty), length, number
  uint32_t slots_;    // a power of two, more than twice used_
  uint32_t used_;
  bool folding_;
};
