// File versions from the fixed file information of a version resource: the most significant
// half (major << 16 | minor) and the least significant half (build << 16 | revision).
#pragma once

#include <stdint.h>

enum FileVersionResult {
  VersionRead = 1,
  VersionMissing = -1,      // no version information, also when the file does not exist
  VersionNoMemory = -2,
  VersionUnreadable = -3,
  VersionNoFixedInfo = -4,
};

// On every result but VersionRead both outputs are left as they were.
int ReadFileVersion(const char* path, uint32_t& mostSignificant, uint32_t& leastSignificant);

// 1 when the second version is higher, -1 when it is lower, 0 when both are equal; the halves
// compare as unsigned numbers, the most significant ones first.
int CompareVersions(uint32_t firstMS, uint32_t firstLS, uint32_t secondMS, uint32_t secondLS);
