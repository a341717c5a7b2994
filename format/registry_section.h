// The fixed numbers of the Registry section's key records, which the packer writes and the
// uninstaller walks.
#pragma once

#include <stdint.h>

namespace format {

// The deepest key record below a root (a registry holds no deeper keys); a section that nests
// deeper is damaged. The limit also bounds the readers' recursion.
constexpr int kMaxKeyNesting = 512;

// A value's action: the one that removes the value; any other leaves it.
constexpr uint32_t kDeleteValueAction = 1;

// Subkey flags; only the three low bits mean something. 1 removes the key once its recorded
// contents are processed, when no subkey is left; with 2 only when no value is left either;
// with 4 together with everything still below it.
constexpr uint32_t kRemoveKeyFlag = 1;
constexpr uint32_t kOnlyWhenEmptyFlag = 2;
constexpr uint32_t kWithEverythingFlag = 4;

}  // namespace format
