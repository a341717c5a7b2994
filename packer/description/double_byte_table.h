// The tables of the double-byte code pages (932, 936, 949, 950): a byte of 0x80 or more is
// either a character of its own or the lead byte of a pair, whose second byte may be an ASCII
// byte too (0x5C '\' and 0x7C '|' among them in 932, 936 and 950).
#pragma once

#include <cstdint>
#include <cstddef>

struct DoubleByteRange {
  uint16_t first, last;  // pairs, lead byte << 8 | second byte
};

struct DoubleByteTable {
  int number;
  const uint16_t* single;  // bytes 0x80 to 0xFF that are not lead bytes; 0 where undefined
  uint8_t firstLead, lastLead;
  uint8_t firstTrail, lastTrail;
  // One row per byte from firstLead to lastLead, null for a byte that leads no pair; a row's
  // characters stand for its second bytes from firstTrail on, U+FFFF for a pair without
  // character, and the row ends after its last character.
  const char16_t* const* rows;
  // Pairs that read as a character which the code page writes with another pair.
  const DoubleByteRange* readOnly;
  size_t readOnlyCount;
};

extern const DoubleByteTable kCodePage932, kCodePage936, kCodePage949, kCodePage950;
