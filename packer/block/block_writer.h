// Writes the plain block (block_format.h shows its layout), refusing what the uninstaller
// would read back differently.
#pragma once

#include <stdexcept>
#include <string>

#include "block/installation.h"

// An installation that the block cannot carry faithfully: BuildPlainBlock throws it.
struct FormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The first thing in the installation that the block cannot carry so that the uninstaller
// reads it back as it is, or that no author can intend, or "" when there is none. The place is
// written as a path into the description, such as "/files/3: holds a CR"; rootKeys are the
// registry roots' keys as the description spells them.
std::string FindUnwritable(const Installation& installation,
                           const char* const* rootKeys = kRegistryRootNames);

// The unwrapped block. Throws FormatError with FindUnwritable's message.
std::string BuildPlainBlock(const Installation& installation);
