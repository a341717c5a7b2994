// The uninstallation information block that the packer appends to a copy of the uninstaller.
//
// Uninstaller copy: the uninstaller's own file (the stub), the stored block, and a 4-byte
// little-endian trailer holding the stored block's offset. The stored block is the plain block
// wrapped twice in a layer: scrambled payload, step byte, base byte, eight lane sums.
//
// Plain block: optional interface bundle ('\', format byte, big-endian 32-bit bundle length,
// then the language, dialog-template and images blocks, each with a big-endian length), the
// name line (application name NUL run selector NUL pre-uninstall command, CR LF), then the
// sections "Shared:", "Backups:", "Files:", "Directories:" (CR LF-ended lines) and "Registry:"
// (four binary key records, one per root).
//
// Readers treat their input as untrusted: every length and count is checked against the bytes
// that are there, and failures come back as a message in `error`.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "installation.h"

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

// Scrambles the payload and appends the step byte, the base byte and the eight lane sums.
std::string WrapLayer(const std::string& payload, uint8_t step, uint8_t base);
// Removes the last 10 bytes and unscrambles the payload in place, whether or not the lane sums
// match; true when they match. A block shorter than 10 bytes is left alone and gives false.
bool UnwrapLayer(std::string& block);

// stub + stored block + trailer (the stub's size, little-endian).
std::string AppendStoredBlock(const std::string& stub, const std::string& storedBlock);
// stub + layer(layer(plain block)) + trailer, with the installation's inner and outer keys.
std::string BuildUninstallerCopy(const std::string& stub, const Installation& installation);

// The stored block of an uninstaller copy, found through its trailer.
bool ReadStoredBlock(const std::string& fileBytes, std::string& storedBlock, std::string& error);
// Removes the outer, then the inner layer, checking each; gives their keys.
bool UnwrapStoredBlock(const std::string& storedBlock, std::string& plainBlock, LayerKey& inner,
                       LayerKey& outer, std::string& error);
// The end of the program image of a Windows executable (the end of its last section's data),
// or 0 when the bytes are no such executable. A file that ends there has no block appended.
size_t ProgramImageEnd(const std::string& fileBytes);
// ReadStoredBlock, then UnwrapStoredBlock.
bool ReadUninstallerCopy(const std::string& fileBytes, std::string& plainBlock, LayerKey& inner,
                         LayerKey& outer, std::string& error);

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

// Bytes as a quoted literal, the one form in which the dump and every message show block
// bytes: printable ASCII as it is, a backslash and a double quote with a backslash before them,
// the other bytes as \xNN.
std::string QuoteBytes(const std::string& bytes);
