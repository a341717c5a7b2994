// The words and notations in which a description states numbers of the block, and back.
//
// Every readable form stands for exactly one number; a number without a readable form (flags
// 7, an action 2) is written as the number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "block/installation.h"

// A subkey's "remove": "never" (flags 0), "ifNoSubkeys" (1), "ifEmpty" (3), "withSubtree" (5).
// RemoveName gives "" for other flags.
std::string RemoveName(uint32_t flags);
bool FlagsFromRemoveName(const std::string& name, uint32_t& flags);
const char* const kRemoveNames = "never, ifNoSubkeys, ifEmpty, withSubtree";

// A value's "action": "delete" (1), "keep" (0). ActionName gives "" for other actions.
std::string ActionName(uint32_t action);
bool ActionFromName(const std::string& name, uint32_t& action);

// HKCR, HKCU, HKLM, HKU, in the order of kRegistryRootNames.
extern const char* const kRegistryRootShortNames[kRegistryRootCount];
// The root that a full or short name names ("HKEY_LOCAL_MACHINE", "HKLM").
bool RootFromName(const std::string& name, RegistryRoot& root);
// A key path ("HKEY_LOCAL_MACHINE\Software\Maker") split at its backslashes, the root's name
// first. One backslash at the end adds no empty name; other empty names stay, for the caller to
// refuse.
std::vector<std::string> SplitKeyPath(const std::string& text);

// "major.minor.build.revision", each 0 to 65535, for versionMS (major << 16 | minor) and
// versionLS (build << 16 | revision).
std::string VersionText(uint32_t versionMS, uint32_t versionLS);
bool ParseVersion(const std::string& text, uint32_t& versionMS, uint32_t& versionLS);

// A file time (100-nanosecond units since 1601-01-01 UTC, split in 32-bit halves) as
// "2024-01-31T12:00:00Z", with a fraction of up to 7 digits when it is not whole seconds.
// "" for a time after the year 9999.
std::string FileTimeText(uint32_t timeHigh, uint32_t timeLow);
// Reads that form ("YYYY-MM-DDTHH:MM:SS", optionally ".f" to ".fffffff", then "Z"; the years
// 1601 to 9999). On failure `problem` says what is wrong.
bool ParseFileTime(const std::string& text, uint32_t& timeHigh, uint32_t& timeLow,
                   std::string& problem);
