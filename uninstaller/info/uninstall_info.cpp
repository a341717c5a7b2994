#include "uninstall_info.h"

#include <windows.h>

#include <string.h>

#include "foundation/handle_owners.h"
#include "foundation/unaligned.h"

namespace {

// Copies count bytes from start when they lie wholly inside source; false otherwise.
bool CopyRange(const ByteString& source, uint32_t start, uint32_t count, ByteString& out) {
  if (!RangeFits(start, count, source.Length())) {
    out.Assign(static_cast<const char*>(nullptr));
    return false;
  }
  // Straight from the source: a copy by Substring would stay in its shared result.
  out.AssignBytes(source.Data() ? source.Data() + start : nullptr, count);
  return true;
}

constexpr uint32_t TextLength(const char* text) { return *text ? 1 + TextLength(text + 1) : 0; }
constexpr uint8_t kHeaderLengths[] = {
    TextLength(kSectionHeaders[0]), TextLength(kSectionHeaders[1]), TextLength(kSectionHeaders[2]),
    TextLength(kSectionHeaders[3]), TextLength(kSectionHeaders[4])};

// The first of the five headers at or after start, in one pass over the bytes, so that finding
// the sections costs no more than reading them; -1 when there is none.
int32_t FindAnyHeader(const ByteString& block, uint32_t start, int& header) {
  const uint8_t* bytes = block.Data();
  const uint32_t length = block.Length();
  for (uint32_t p = start; p < length; ++p) {
    for (int h = 0; h < 5; ++h) {
      const char* text = kSectionHeaders[h];
      if (bytes[p] != static_cast<uint8_t>(text[0])) continue;
      const uint32_t textLength = kHeaderLengths[h];
      if (length - p >= textLength && memcmp(bytes + p, text, textLength) == 0) {
        header = h;
        return static_cast<int32_t>(p);
      }
    }
  }
  return -1;
}


// Little-endian numbers at any address.
uint32_t LE32(const uint8_t* bytes) { return *reinterpret_cast<const Unaligned32*>(bytes); }
uint32_t LE16(const uint8_t* bytes) { return *reinterpret_cast<const Unaligned16*>(bytes); }

// Reads count bytes at offset; false when fewer are there.
bool ReadAt(HANDLE file, DWORD offset, void* into, DWORD count) {
  DWORD read = 0;
  return SetFilePointer(file, static_cast<LONG>(offset), nullptr, FILE_BEGIN) !=
             INVALID_SET_FILE_POINTER &&
         ReadFile(file, into, count, &read, nullptr) && read == count;
}

// Where the copy's own bytes end. A signed copy carries a certificate table at its end, which
// its PE32 headers' security directory names by file offset and size; signing puts 0 to 7
// zero bytes before it. When the directory names a table after the headers that ends the
// file, the copy ends before the fewest zero bytes that leave a trailer whose offset lies
// between the headers' end and the trailer itself (at the table when none do). Any other
// directory is no signature: the copy ends with the file. The packer's CopyEnd is the same.
DWORD CopyEnd(HANDLE file, DWORD size) {
  uint8_t headers[24 + 136];  // PE signature, file header, optional header to directory 4
  if (!ReadAt(file, 0x3C, headers, 4)) return size;
  const uint32_t pe = LE32(headers);
  // ReadAt fails for headers that run past the end of the file.
  if (!ReadAt(file, pe, headers, sizeof headers)) return size;
  const uint8_t* optional = headers + 24;
  const uint32_t optionalSize = LE16(headers + 20);
  if (LE32(headers) != 0x4550 || optionalSize < 136 || LE16(optional) != 0x10B ||
      LE32(optional + 92) < 5) {
    return size;
  }
  // The headers were read at pe, a file offset below 2 GiB (a seek as a signed number), so the
  // sum cannot wrap.
  uint32_t headersEnd = pe + 24 + optionalSize;
  if (LE32(optional + 60) > headersEnd) headersEnd = LE32(optional + 60);
  const uint32_t table = LE32(optional + 128);
  const uint32_t tableSize = LE32(optional + 132);
  // The table starts after the headers, which are longer than the 11 bytes read before it.
  uint8_t tail[11];
  if (table < headersEnd || table >= size || size - table != tableSize ||
      !ReadAt(file, table - 11, tail, 11)) {
    return size;
  }
  for (DWORD padding = 0; padding < 8; ++padding) {
    if (padding && tail[11 - padding]) break;
    const uint32_t blockAt = LE32(tail + 7 - padding);
    if (blockAt >= headersEnd && blockAt <= table - padding - kTrailerSize) {
      return table - padding;
    }
  }
  return table;
}

}  // namespace

ReadOutcome ReadUninstallInfo(const char* ownPath, ByteString& block) {
  const HandleOwner file(CreateFileA(ownPath, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) return ReadCannotOpen;
  DWORD size = GetFileSize(file.Get(), nullptr);
  if (size != INVALID_FILE_SIZE) size = CopyEnd(file.Get(), size);
  uint8_t trailer[kTrailerSize] = {0, 0, 0, 0};
  // A file too short for a trailer holds no block: the length below comes out negative.
  const uint32_t offset = size != INVALID_FILE_SIZE && size >= kTrailerSize &&
                                  ReadAt(file.Get(), size - kTrailerSize, trailer, kTrailerSize)
                              ? LE32(trailer)
                              : 0xFFFFFFFFu;
  // An offset beyond the trailer leaves a negative length, which no allocation can satisfy.
  if (size < kTrailerSize || offset > size - kTrailerSize) return ReadCannotAllocate;
  const uint32_t length = size - kTrailerSize - offset;
  // Read straight into the block's own memory: the block is in memory once.
  block.Assign(static_cast<const char*>(nullptr));
  if (!block.SetLength(length)) return ReadCannotAllocate;
  // A short read leaves an empty block, which then fails its layer check.
  if (length && !ReadAt(file.Get(), offset, block.MutableData(), length)) {
    block.SetLength(0);
  }
  return ReadOk;
}

bool UnwrapLayer(ByteString& block) {
  const uint32_t length = block.Length();
  if (length < kLayerSize) return false;
  uint8_t sums[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  const uint8_t* bytes = block.Data();
  for (uint32_t p = 0; p + 8 < length; ++p) sums[p % 8] = static_cast<uint8_t>(sums[p % 8] + bytes[p]);
  const uint8_t step = bytes[length - 10];
  const uint8_t base = bytes[length - 9];
  uint8_t stored[8];
  for (int j = 0; j < 8; ++j) stored[j] = bytes[length - 8 + j];
  block.Erase(length - kLayerSize, kLayerSize);
  uint8_t* plain = block.MutableData();
  uint8_t running = static_cast<uint8_t>(base + step);
  for (uint32_t i = 0; i < block.Length(); ++i) {
    plain[i] = static_cast<uint8_t>(plain[i] - running);
    running = static_cast<uint8_t>(running + step);
  }
  for (int j = 0; j < 8; ++j) {
    if (sums[j] != stored[j]) return false;
  }
  return true;
}

void WrapLayer(ByteString& block, uint8_t step, uint8_t base) {
  uint8_t* bytes = block.MutableData();
  uint8_t running = static_cast<uint8_t>(base + step);
  for (uint32_t i = 0; i < block.Length(); ++i) {
    bytes[i] = static_cast<uint8_t>(bytes[i] + running);
    running = static_cast<uint8_t>(running + step);
  }
  block.AppendByte(step);
  block.AppendByte(base);
  uint8_t sums[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  for (uint32_t p = 0; p < block.Length(); ++p) {
    sums[p % 8] = static_cast<uint8_t>(sums[p % 8] + block.ByteAt(p));
  }
  block.AppendText(reinterpret_cast<const char*>(sums), 8);
}

bool TakeInterfaceBundle(ByteString& block, ByteString& bundle, bool& lengthOverruns) {
  lengthOverruns = false;
  bundle.Assign(static_cast<const char*>(nullptr));
  if (block.ByteAt(0) != kInterfaceMarker) return false;
  const uint32_t bundleLength = static_cast<uint32_t>(block.ReadBE32(2));
  if (block.Length() < 6 || !CopyRange(block, 6, bundleLength, bundle)) {
    lengthOverruns = true;
    return true;
  }
  block.Erase(0, 6 + bundleLength);
  return true;
}

void BundleBlock(const ByteString& bundle, BundlePart part, ByteString& out) {
  out.Assign(static_cast<const char*>(nullptr));
  uint32_t position = 0;
  for (int index = 0; index <= part; ++index) {
    const int32_t length = bundle.ReadBE32(position);
    if (length < 0) return;  // nothing there, or a length no bundle can hold
    if (index == part) {
      CopyRange(bundle, position + 4, static_cast<uint32_t>(length), out);
      return;
    }
    position += 4;
    if (!RangeFits(position, static_cast<uint32_t>(length), bundle.Length())) return;
    position += static_cast<uint32_t>(length);
  }
}

void ReadNameLine(const ByteString& block, ByteString& nameLine) {
  if (block.Length() == 0) {
    nameLine.Assign(static_cast<const char*>(nullptr));
    return;
  }
  int32_t cursor = 0;
  block.ReadLine(&cursor, nameLine, true);
}

void SplitNameLine(const ByteString& nameLine, NameLineParts& parts) {
  ByteString* const strings[] = {&parts.applicationName, &parts.runSelector,
                                 &parts.preUninstallCommand};
  uint32_t start = 0;
  for (ByteString* part : strings) {
    part->Assign(static_cast<const char*>(nullptr));
    if (start >= nameLine.Length()) continue;
    const int32_t nul = nameLine.FindByte(0, start);
    const uint32_t end = nul < 0 ? nameLine.Length() : static_cast<uint32_t>(nul);
    part->AssignBytes(nameLine.Data() + start, end - start);
    start = end + 1;
  }
}

bool WantsPreUninstallCommand(const NameLineParts& parts) {
  const ByteString& selector = parts.runSelector;
  return selector.Length() != 0 && !selector.Equals("101", true) && !selector.Equals("100", true) &&
         parts.preUninstallCommand.Length() != 0;
}

void SplitUninstallInfo(const ByteString& block, UninstallSections& sections) {
  ByteString* const contents[] = {&sections.shared, &sections.backups, &sections.files,
                                  &sections.directories, &sections.registry};
  for (ByteString* section : contents) section->Assign(static_cast<const char*>(nullptr));

  // The sections follow the name line, so a name that ends with "Shared:" is no header.
  const int32_t nameLineEnd = block.FindText("\r\n", 0, true);
  if (nameLineEnd < 0) return;
  const int32_t shared =
      block.FindText(kSectionHeaders[0], static_cast<uint32_t>(nameLineEnd) + 2, true);
  if (shared < 0) return;
  uint32_t start = static_cast<uint32_t>(shared) + kHeaderLengths[0];
  // A section runs up to the next header, whichever it is. The headers stand in a fixed order:
  // when the next one is not the one that follows, the block is out of order from there on,
  // and that section and every later one stay empty rather than take another's lines.
  for (int index = 0; index < 4; ++index) {
    int header = -1;
    const int32_t found = FindAnyHeader(block, start, header);
    if (found < 0) return;
    contents[index]->Borrow(block, start, static_cast<uint32_t>(found) - start);
    if (header != index + 1) return;
    start = static_cast<uint32_t>(found) + kHeaderLengths[header];
  }
  contents[4]->Borrow(block, start, block.Length() - start);
}
