// Blocks that the uninstaller reads without complaint although the packer would not have
// written them: each with the first note the packer's reader gives and what both readers make
// of it. The packer's reader tests and the test of both readers against each other share them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "block/installation.h"
#include "window/template_block.h"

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

// Dialog-template and images blocks that lie or are cut short: a count larger than what
// follows, a length past the end, a record cut off. The uninstaller reads each without
// complaint, up to where it stops; firstNote is the note of the packer's reading as the
// uninstaller's, or its error when no window appears at all.
struct OddWindowBlock {
  const char* why;
  bool images;  // an images block; else a dialog-template block
  std::string block, firstNote;
  bool window;     // a window appears (template blocks only)
  size_t records;  // the controls or images read
};
std::vector<OddWindowBlock> OddWindowBlocks();
// The whole template that the odd template blocks are made from: two controls, version 5, one
// skipped record.
WindowTemplate OddBlocksWindow();
// A template of this version with a list box whose record holds colours of its own: before
// version 4 the uninstaller draws it in the window text and window colours instead.
WindowTemplate ListBoxWindow(uint32_t version);
