// The certificate table at the end of a signed program, and the copy's end before it.
#include "block/signed_file.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "block/block_format.h"

using namespace block_format;

namespace {

// The optional header of a PE32 file up to and with the security directory: 128 bytes of
// fields and directories 0 to 3, then the directory's offset and size.
const size_t kSecurityDirectoryAt = 128;
const size_t kOptionalHeaderUpToSecurity = kSecurityDirectoryAt + 8;
const uint16_t kPe32Magic = 0x10B;

}  // namespace

bool FindCertificateTable(const std::string& bytes, CertificateTable& table) {
  if (bytes.size() < 64) return false;
  const uint64_t pe = ReadLE32(bytes, 0x3C);
  const uint64_t optional = pe + 24;
  if (optional + kOptionalHeaderUpToSecurity > bytes.size() ||
      bytes.compare(pe, 4, std::string("PE\0\0", 4)) != 0) {
    return false;
  }
  const uint16_t optionalSize = ReadLE16(bytes, pe + 20);
  if (optionalSize < kOptionalHeaderUpToSecurity || ReadLE16(bytes, optional) != kPe32Magic ||
      ReadLE32(bytes, optional + 92) < 5) {  // fewer directories than the security one needs
    return false;
  }
  const uint64_t headersEnd =
      std::max<uint64_t>(ReadLE32(bytes, optional + 60), optional + optionalSize);
  const uint64_t offset = ReadLE32(bytes, optional + kSecurityDirectoryAt);
  const uint64_t size = ReadLE32(bytes, optional + kSecurityDirectoryAt + 4);
  if (offset == 0 || size == 0 || offset < headersEnd || offset + size != bytes.size()) {
    return false;
  }
  table.directoryAt = static_cast<size_t>(optional + kSecurityDirectoryAt);
  table.offset = static_cast<size_t>(offset);
  table.size = static_cast<size_t>(size);
  table.headersEnd = static_cast<size_t>(headersEnd);
  return true;
}

size_t CopyEnd(const std::string& bytes) {
  CertificateTable table;
  if (!FindCertificateTable(bytes, table)) return bytes.size();
  // The table starts after the headers, which are longer than the padding and the trailer.
  for (size_t padding = 0; padding < 8; ++padding) {
    const size_t end = table.offset - padding;
    if (padding && bytes[end] != '\0') break;
    const uint32_t blockAt = ReadLE32(bytes, end - kTrailerSize);
    if (blockAt >= table.headersEnd && blockAt <= end - kTrailerSize) return end;
  }
  return table.offset;
}

bool RemoveSignature(std::string& program) {
  CertificateTable table;
  if (!FindCertificateTable(program, table)) return false;
  program.resize(table.offset);
  program.replace(table.directoryAt, 8, 8, '\0');
  return true;
}
