// Moving bytes between std::string and ByteString in tests.
#pragma once

#include <stdint.h>

#include <string>

#include "foundation/byte_string.h"

// Copies by length, so NUL bytes inside survive.
inline std::string Bytes(const ByteString& s) {
  return std::string(reinterpret_cast<const char*>(s.Data()), s.Length());
}

// The size is passed as 32 bits, so longer input does not fit.
inline ByteString Make(const std::string& bytes) {
  ByteString s;
  s.AssignBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return s;
}

// Most significant byte first: 0x01020304 gives 01 02 03 04, and zero bytes are kept.
inline std::string BE32(uint32_t v) {
  return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 8), static_cast<char>(v)};
}
