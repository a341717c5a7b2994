// The plain block's fixed numbers and texts, which the packer writes and the uninstaller reads.
//
// Stored block: the plain block wrapped twice in a layer (scrambled payload, step byte, base
// byte, eight lane sums), followed in the file by a trailer that holds the offset of the stored
// block. Plain block: an optional interface bundle (the marker, a format byte, a big-endian
// bundle length, the bundle), the name line, then the five sections, each after its header.
#pragma once

#include <stdint.h>

namespace format {

// The first byte of a plain block that starts with an interface bundle: '\'.
constexpr uint8_t kInterfaceMarker = 0x5C;
constexpr uint32_t kLayerSize = 10;   // step byte, base byte, eight lane sums
constexpr uint32_t kTrailerSize = 4;  // little-endian offset of the stored block

// The section headers in their order, CR LF included; each is found by its exact bytes after
// the one before it.
constexpr const char* kSectionHeaders[] = {"Shared:\r\n", "Backups:\r\n", "Files:\r\n",
                                           "Directories:\r\n", "Registry:\r\n"};

// Lines of a Backups, Files or Directories section this short or shorter name nothing.
constexpr uint32_t kShortLine = 2;
// The suffix of a Shared line that marks a self-registering COM server, in any letter case.
constexpr char kComServerSuffix[] = "|CTRL";

}  // namespace format
