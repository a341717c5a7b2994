// Reads the plain block (block_format.h shows its layout) exactly, or as the uninstaller does.
//
// The reader treats its input as untrusted: every length and count is checked against the
// bytes that are there, and failures come back as a message in `error`.
#pragma once

#include <string>
#include <vector>

#include "block/installation.h"

// Reads a plain block into `out` (all but the layer keys, which are left as they are).
//
// Without `notes` the block must be exactly what BuildPlainBlock writes for `out`; anything
// else is an error. With `notes`, what the uninstaller reads without complaint but this writer
// would not have written (ignored bytes, skipped short lines, unknown Shared suffixes, Backups
// lines with missing fields, missing or misplaced section headers, ...) is read the way the
// uninstaller reads it and described in `notes` instead. Lengths or records that run past
// their block are errors either way.
// Without a bundle the interface fields keep their defaults.
bool ParsePlainBlock(const std::string& plain, Installation& out, std::string& error);
bool ParsePlainBlock(const std::string& plain, Installation& out, std::string& error,
                     std::vector<std::string>* notes);

// The parts of a plain block, in the order they are read.
enum class BlockPart { Interface, NameLine, Sections, Registry, All };
// As above; with damagedPart, a block that cannot be read still gives what was read before its
// damage: `out` holds the parts before *damagedPart (BlockPart::All when nothing is damaged),
// and the notes found so far are added.
bool ParsePlainBlock(const std::string& plain, Installation& out, std::string& error,
                     std::vector<std::string>* notes, BlockPart* damagedPart);
