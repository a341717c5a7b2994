// What every fuzz target of the uninstaller's readers shares: a fresh start for each input, and
// the failure of a broken expectation.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "foundation/byte_string.h"

// Empties the process-wide tables and lists the readers fill, closes the run log, and resets
// the stand-in for Windows (win32_stand_in.h).
void ResetUninstaller();

// Resets when it is made and again when it goes: one input's tables and files neither reach the
// next input nor count as leaks.
struct FreshRun {
  FreshRun() { ResetUninstaller(); }
  ~FreshRun() { ResetUninstaller(); }
  FreshRun(const FreshRun&) = delete;
  FreshRun& operator=(const FreshRun&) = delete;
};

// A broken expectation is a finding: the process aborts, and libFuzzer keeps the input.
void Require(bool condition);

inline ByteString BytesOf(const uint8_t* data, size_t size) {
  ByteString bytes;
  bytes.AssignBytes(data, static_cast<uint32_t>(size));
  return bytes;
}

inline std::string StringOf(const ByteString& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Length());
}
