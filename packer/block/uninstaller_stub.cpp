// The checks of pack's stub: a Windows program, the uninstaller's manifest, no block yet.
#include "block/uninstaller_stub.h"

#include <cstdint>
#include <string>

#include "block/block_format.h"
#include "block/byte_text.h"
#include "block/stored_block.h"

using namespace block_format;

const char* const kUninstallerAssemblyName =
    "DornikSoftware.VelmarInstallWizard.VelmarUninstaller";

namespace {

const uint32_t kManifestType = 24;
const uint32_t kSubdirectoryBit = 0x80000000u;
const uint16_t kPe32Magic = 0x10B, kPe32PlusMagic = 0x20B;
const size_t kResourceDirectory = 2;  // the data directory of the resources

struct PeImage {
  const std::string& bytes;
  uint64_t sectionTable = 0, sectionCount = 0;
  uint64_t resourceRva = 0, resourceSize = 0;

  bool Fits(uint64_t at, uint64_t length) const {
    return at <= bytes.size() && length <= bytes.size() - at;
  }
  uint32_t Le32(uint64_t at) const { return Fits(at, 4) ? ReadLE32(bytes, at) : 0; }
  uint16_t Le16(uint64_t at) const { return Fits(at, 2) ? ReadLE16(bytes, at) : 0; }

  // The file offset of `length` bytes at an address of the image; false when no section's
  // data in the file holds them.
  bool FileOffset(uint64_t rva, uint64_t length, uint64_t& offset) const {
    for (uint64_t i = 0; i < sectionCount; ++i) {
      const uint64_t entry = sectionTable + 40 * i;
      const uint64_t address = Le32(entry + 12), rawSize = Le32(entry + 16),
                     rawAt = Le32(entry + 20);
      if (rva >= address && rva - address <= rawSize && length <= rawSize - (rva - address)) {
        offset = rawAt + (rva - address);
        return Fits(offset, length);
      }
    }
    return false;
  }
};

// The PE headers' fields that the checks need; false for bytes that are no PE program.
bool ReadPeImage(PeImage& image) {
  const std::string& bytes = image.bytes;
  if (!image.Fits(0x3C, 4)) return false;
  const uint64_t pe = image.Le32(0x3C);
  if (!image.Fits(pe, 24) || bytes.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return false;
  const uint64_t optional = pe + 24, optionalSize = image.Le16(pe + 20);
  const uint16_t magic = image.Le16(optional);
  const uint64_t directories = magic == kPe32Magic ? 96 : magic == kPe32PlusMagic ? 112 : 0;
  if (!directories || !image.Fits(optional, optionalSize)) return false;
  image.sectionTable = optional + optionalSize;
  image.sectionCount = image.Le16(pe + 6);
  const uint64_t count = image.Le32(optional + directories - 4);
  const uint64_t entry = optional + directories + 8 * kResourceDirectory;
  if (count > kResourceDirectory && entry + 8 <= optional + optionalSize) {
    image.resourceRva = image.Le32(entry);
    image.resourceSize = image.Le32(entry + 4);
  }
  return true;
}

// The first entry of a resource directory at `at` (an offset into the resource section) with
// the id `id`, or any entry when id is 0; its offset field, or 0 when there is none.
uint32_t FindEntry(const PeImage& image, uint64_t sectionAt, uint64_t at, uint32_t id) {
  const uint64_t directory = sectionAt + at;
  if (!image.Fits(directory, 16)) return 0;
  const uint64_t entries = uint64_t{image.Le16(directory + 12)} + image.Le16(directory + 14);
  for (uint64_t i = 0; i < entries; ++i) {
    const uint64_t entry = directory + 16 + 8 * i;
    if (!image.Fits(entry, 8)) return 0;
    const uint32_t name = image.Le32(entry);
    if (id == 0 || name == id) return image.Le32(entry + 4);
  }
  return 0;
}

// The bytes of the first manifest resource; false when there is none.
bool FindManifest(const PeImage& image, std::string& manifest) {
  uint64_t sectionAt = 0;
  if (!image.resourceRva || !image.FileOffset(image.resourceRva, 16, sectionAt)) return false;
  // Type, then name, then language: the first two levels are directories, the last a data
  // entry (its address, its size).
  uint32_t at = FindEntry(image, sectionAt, 0, kManifestType);
  if (!(at & kSubdirectoryBit)) return false;
  at = FindEntry(image, sectionAt, at & ~kSubdirectoryBit, 0);
  if (!(at & kSubdirectoryBit)) return false;
  at = FindEntry(image, sectionAt, at & ~kSubdirectoryBit, 0);
  if (!at || (at & kSubdirectoryBit) || !image.Fits(sectionAt + at, 8)) return false;
  const uint64_t rva = image.Le32(sectionAt + at), size = image.Le32(sectionAt + at + 4);
  uint64_t offset = 0;
  if (!image.FileOffset(rva, size, offset)) return false;
  manifest = image.bytes.substr(offset, size);
  return true;
}

// The value of the attribute `name` in the element that starts at `at`, or "".
std::string Attribute(const std::string& text, size_t at, const std::string& name) {
  const size_t end = text.find('>', at);
  size_t from = at;
  while (true) {
    from = text.find(name, from);
    if (from == std::string::npos || from > end) return "";
    size_t value = from + name.size();
    const bool starts = text[from - 1] == ' ' || text[from - 1] == '\t' ||
                        text[from - 1] == '\r' || text[from - 1] == '\n';
    while (value < text.size() && text[value] == ' ') ++value;
    if (starts && value < text.size() && text[value] == '=') {
      ++value;
      while (value < text.size() && text[value] == ' ') ++value;
      if (value < text.size() && (text[value] == '"' || text[value] == '\'')) {
        const size_t close = text.find(text[value], value + 1);
        if (close == std::string::npos) return "";
        return text.substr(value + 1, close - value - 1);
      }
    }
    from += name.size();
  }
}

// "it starts with ..." and a guess at what such bytes are.
std::string WhatItStartsWith(const std::string& bytes) {
  const std::string head = bytes.substr(0, 16);
  bool text = true;
  for (const char c : head) {
    const unsigned char u = static_cast<unsigned char>(c);
    text = text && (u >= 0x20 || c == '\t' || c == '\r' || c == '\n');
  }
  return "it starts with " + QuoteBytes(head) + (bytes.size() > head.size() ? "..." : "") +
         (text ? " (text, such as a description or a registry file)" : "");
}

}  // namespace

std::string ManifestAssemblyName(const std::string& bytes, bool& found) {
  PeImage image{bytes};
  std::string manifest;
  found = ReadPeImage(image) && FindManifest(image, manifest);
  if (!found) return "";
  const size_t identity = manifest.find("<assemblyIdentity");
  if (identity == std::string::npos) return "";
  return Attribute(manifest, identity, "name");
}

bool IsUninstallerStub(const std::string& bytes, std::string& what) {
  if (bytes.empty()) {
    what = "it is empty, not the uninstaller";
    return false;
  }
  if (bytes.compare(0, 2, "MZ") != 0) {
    what = "it is not a Windows program: " + WhatItStartsWith(bytes);
    return false;
  }
  PeImage image{bytes};
  if (!ReadPeImage(image)) {
    what = "it is an MS-DOS program, not a Windows one (it has no PE header)";
    return false;
  }
  bool found = false;
  const std::string name = ManifestAssemblyName(bytes, found);
  if (name != kUninstallerAssemblyName) {
    what = "it is a Windows program, but not the uninstaller: " +
           (!found ? std::string("it carries no manifest")
            : name.empty()
                ? std::string("its manifest names no assembly")
                : "its manifest names the assembly " + QuoteBytes(name)) +
           ", where the uninstaller's names " + kUninstallerAssemblyName;
    return false;
  }
  // Signing pads with up to 7 zero bytes; anything else after the image is appended data.
  const size_t imageEnd = ProgramImageEnd(bytes);
  size_t end = bytes.size();
  while (end > imageEnd && end - imageEnd <= 7 && bytes[end - 1] == '\0') --end;
  if (imageEnd && end > imageEnd) {
    what = "it carries " + std::to_string(bytes.size() - imageEnd) +
           " bytes after its program image, which ends after " + std::to_string(imageEnd) +
           " bytes: a copy that already has a block (perhaps a damaged one) or other appended "
           "data";
    return false;
  }
  what.clear();
  return true;
}
