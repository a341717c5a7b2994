// The uninstallation information appended to the uninstaller's own file.
//
// File layout: executable image, stored block, 4-byte little-endian trailer holding the offset
// of the stored block; in a signed copy, then 0 to 7 zero bytes and the certificate table that
// the PE headers' security directory names. The stored block is the plain block wrapped twice
// in a layer (scrambled payload, step byte, base byte, eight lane sums). The plain block is an
// optional interface bundle (marker '\', format byte, big-endian bundle length, bundle), then
// the name line and the five sections "Shared:", "Backups:", "Files:", "Directories:" and
// "Registry:".
//
// The block is outside input: no length or offset in it makes a reader touch a byte outside
// the block it describes.
#pragma once

#include <stdint.h>

#include "format/plain_block.h"
#include "foundation/byte_string.h"

enum ReadOutcome { ReadOk, ReadCannotOpen, ReadCannotAllocate };

using format::kInterfaceMarker;
using format::kLayerSize;    // step byte, base byte, eight lane sums
using format::kTrailerSize;  // little-endian offset of the stored block
// The section headers in their order, CR LF included; each is found by its exact bytes.
using format::kSectionHeaders;

// Reads the stored block of the file at ownPath into block; in a signed file the trailer is
// the last 4 bytes before the padding and the certificate table.
ReadOutcome ReadUninstallInfo(const char* ownPath, ByteString& block);

// Removes one layer in place: whenever the string has 10 bytes or more, the last 10 bytes are
// gone afterwards and the payload is unscrambled. True when the lane sums matched.
bool UnwrapLayer(ByteString& block);
// Scrambles the payload and appends the step byte, the base byte and the lane sums.
void WrapLayer(ByteString& block, uint8_t step, uint8_t base);

// Takes the interface bundle off the front of an unwrapped block. Returns false, leaving the
// block as it is, when the block does not start with the marker. A bundle length that runs
// past the end of the block sets lengthOverruns and leaves bundle empty.
bool TakeInterfaceBundle(ByteString& block, ByteString& bundle, bool& lengthOverruns);

enum BundlePart { LanguageBlock = 0, TemplateBlock = 1, ImagesBlock = 2 };
// One of the three length-prefixed blocks of the bundle. A length of -1 or one that runs past
// the end of the bundle yields an empty block, and the blocks after it are empty too.
void BundleBlock(const ByteString& bundle, BundlePart part, ByteString& out);

// The name line: application name NUL run selector NUL pre-uninstall command, up to CR LF.
void ReadNameLine(const ByteString& block, ByteString& nameLine);
struct NameLineParts {
  ByteString applicationName;
  ByteString runSelector;
  ByteString preUninstallCommand;
};
void SplitNameLine(const ByteString& nameLine, NameLineParts& parts);
// True when the run selector asks for the pre-uninstall command and there is one.
bool WantsPreUninstallCommand(const NameLineParts& parts);

struct UninstallSections {
  ByteString shared;
  ByteString backups;
  ByteString files;
  ByteString directories;
  ByteString registry;
};
// Splits the five sections off the text part (the block after the bundle). The Shared header
// is searched after the name line; each section runs up to the next header of any kind, and
// the Registry section to the end. From a header that is missing or out of order on, that
// section and every later one are empty. The sections borrow the block's bytes (no copy): the
// block must stay unchanged while they are read.
void SplitUninstallInfo(const ByteString& block, UninstallSections& sections);
