// Blocks that the uninstaller reads without complaint although the packer would not have
// written them: each with the first note the packer's reader gives and what both readers make
// of it. The packer's reader tests and the test of both readers against each other share them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "block/installation.h"

struct OddBlock {
  const char* why;
  std::string block, firstNote;
  size_t noteCount;
  std::function<void(const Installation&)> check;  // uses GoogleTest's EXPECT macros
};
std::vector<OddBlock> OddBlocks();

// A block without interface bundle from its text part's pieces.
std::string TextBlock(const std::string& nameLine, const std::string& shared,
                      const std::string& backups, const std::string& files,
                      const std::string& directories, const std::string& registry);
// Four empty root records: a Registry section with nothing in it.
extern const std::string kNoRegistry;
// A block with this interface bundle and an empty text part.
std::string InterfaceBlock(const std::string& bundle);
