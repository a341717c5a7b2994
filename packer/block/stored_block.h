// The stored block and its place in an uninstaller copy.
//
// Uninstaller copy: the uninstaller's own file (the stub), 0 to 7 zero bytes that make the
// copy's length a multiple of 8, the stored block, and a 4-byte little-endian trailer holding
// the stored block's offset. A signed copy has its certificate table after the trailer
// (signed_file.h). The stored block is the plain block wrapped twice in a layer: scrambled
// payload, step byte, base byte, eight lane sums.
//
// Readers treat their input as untrusted: every length is checked against the bytes that are
// there, and failures come back as a message in `error`.
#pragma once

#include <cstdint>
#include <string>

#include "block/installation.h"

// Scrambles the payload and appends the step byte, the base byte and the eight lane sums.
std::string WrapLayer(const std::string& payload, uint8_t step, uint8_t base);
// Removes the last 10 bytes and unscrambles the payload in place, whether or not the lane sums
// match; true when they match. A block shorter than 10 bytes is left alone and gives false.
bool UnwrapLayer(std::string& block);

// stub + zero bytes + stored block + trailer (the stored block's offset, little-endian), of a
// length that is a multiple of 8.
std::string AppendStoredBlock(const std::string& stub, const std::string& storedBlock);
// stub + layer(layer(plain block)) + trailer, with the installation's inner and outer keys.
std::string BuildUninstallerCopy(const std::string& stub, const Installation& installation);

// The stored block of an uninstaller copy, found through its trailer, which ends the copy's
// own bytes (CopyEnd).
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
