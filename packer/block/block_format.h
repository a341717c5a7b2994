// The plain block's format: its constants and byte helpers.
//
// Plain block: optional interface bundle ('\', format byte, big-endian 32-bit bundle length,
// then the language, dialog-template and images blocks, each with a big-endian length), the
// name line (application name NUL run selector NUL pre-uninstall command, CR LF), then the
// sections "Shared:", "Backups:", "Files:", "Directories:" (CR LF-ended lines) and "Registry:"
// (four binary key records, one per root). The dialog-template and images blocks have formats
// of their own (window/template_block.h); the images inside hold little-endian numbers.
#pragma once

#include <cstdint>
#include <string>

#include "format/plain_block.h"
#include "format/registry_section.h"

namespace block_format {

const char kInterfaceMarker = static_cast<char>(format::kInterfaceMarker);
using format::kLayerSize;    // step byte, base byte, eight lane sums
using format::kTrailerSize;  // little-endian offset of the stored block
using format::kShortLine;    // Backups, Files and Directories lines this short are skipped
// Registry keys nest at most 512 levels below a root; a deeper record is damage. The limit also
// bounds the reader's recursion.
using format::kMaxKeyNesting;

// The registry record's numbers. A value's action: the one that removes the value.
using format::kDeleteValueAction;
// Subkey flags: only the three low bits mean something to the uninstaller.
using format::kRemoveKeyFlag;       // remove the key once its recorded contents are processed
using format::kOnlyWhenEmptyFlag;   // ... only when no subkey and no value is left
using format::kWithEverythingFlag;  // ... together with everything still below it

enum Section { Shared, Backups, Files, Directories, Registry, kSectionCount };
// Header lines, CR LF included; the uninstaller finds each by exact bytes after the previous.
using format::kSectionHeaders;
static_assert(sizeof kSectionHeaders / sizeof kSectionHeaders[0] == kSectionCount, "");
// The header text without its CR LF ("Shared:").
extern const char* const kSectionWords[kSectionCount];

// The suffix of a Shared line that marks a self-registering COM server (any letter case).
using format::kComServerSuffix;

inline void AppendBE32(std::string& out, uint32_t value) {
  out += static_cast<char>(value >> 24);
  out += static_cast<char>(value >> 16);
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value);
}

inline uint32_t ReadBE32(const std::string& bytes, size_t at) {
  const auto byte = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i]));
  };
  return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

inline uint16_t ReadBE16(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) << 8 |
                               static_cast<uint8_t>(bytes[at + 1]));
}

inline uint32_t ReadLE32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

inline uint16_t ReadLE16(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                               static_cast<uint8_t>(bytes[at + 1]) << 8);
}

inline std::string Characters(size_t count) {
  return std::to_string(count) + (count == 1 ? " character" : " characters");
}

inline bool EndsWith(const std::string& text, const char* tail) {
  const std::string suffix(tail);
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace block_format
