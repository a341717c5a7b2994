// What describe records of a file as it lies on this machine: its version resource and its
// last-write time, as the uninstaller's backup check reads them on the target system.
#pragma once

#include <cstdint>
#include <string>

// The file version of the fixed file information in a program's version resource; false when
// the bytes hold none (the uninstaller then counts the file as version 0.0.0.0).
bool FindFileVersion(const std::string& bytes, uint32_t& versionMS, uint32_t& versionLS);

// The last-write time as a file time (100 ns since 1601-01-01 UTC) in 32-bit halves.
bool LastWriteTime(const std::string& path, uint32_t& timeHigh, uint32_t& timeLow,
                   std::string& error);
