/*
 * Builds the program files that the packer tests run on, as strings in memory. SmallProgram lays
 * out a minimal 32-bit Windows program, ProgramWithManifest adds a resource section to it, and
 * UninstallerStub fills that with the uninstaller's manifest. Signed pads a file, points its
 * security directory at the new end and appends a table there; SignedCases pairs such files with
 * the block that a read must find. The header offsets recur in several functions and have to
 * change together, kSecurityDirectoryAt with them.
 */
#include "signed_copies.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "block/stored_block.h"

namespace {

// Overwrites width bytes, lowest first, as PE fields are stored: 0x14C in 2 bytes becomes 4C 01.
// The string does not grow, so at + width must lie within it.
void Put(std::string& bytes, size_t at, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// Lays out a copy without the padding that AppendStoredBlock puts in front of the block. The
// trailer is the block's offset, here the stub's length: 1024 is written as 00 04 00 00.
std::string UnpaddedCopy(const std::string& stub, const std::string& stored) {
  std::string copy = stub + stored;
  for (int shift = 0; shift < 32; shift += 8) {
    copy += static_cast<char>(stub.size() >> shift);
  }
  return copy;
}

}  // namespace

std::string SmallProgram() {
  std::string program(1024, '\0');
  program[0] = 'M';
  program[1] = 'Z';
  // 24 is the 4-byte signature and the 20-byte file header; 224 is 96 bytes of PE32 fields and 16
  // directories of 8. The sections then start at 0x178.
  const size_t pe = 0x80, optional = pe + 24, sections = optional + 224;
  Put(program, 0x3C, pe, 4);
  program.replace(pe, 4, std::string("PE\0\0", 4));
  Put(program, pe + 4, 0x14C, 2);  // i386
  Put(program, pe + 6, 1, 2);      // one section
  Put(program, pe + 20, 224, 2);   // the optional header's size
  Put(program, pe + 22, 0x102, 2);
  Put(program, optional, 0x10B, 2);
  Put(program, optional + 16, 0x1000, 4);   // entry point
  Put(program, optional + 28, 0x400000, 4); // image base
  Put(program, optional + 32, 0x1000, 4);   // section alignment
  Put(program, optional + 36, 0x200, 4);    // file alignment
  Put(program, optional + 40, 4, 2);
  Put(program, optional + 48, 4, 2);
  Put(program, optional + 56, 0x2000, 4);  // image size
  Put(program, optional + 60, 0x200, 4);   // headers' size
  Put(program, optional + 68, 2, 2);       // a windows program
  Put(program, optional + 72, 0x100000, 4);
  Put(program, optional + 76, 0x1000, 4);
  Put(program, optional + 80, 0x100000, 4);
  Put(program, optional + 84, 0x1000, 4);
  Put(program, optional + 92, 16, 4);  // directories
  program.replace(sections, 5, ".text");
  Put(program, sections + 8, 0x200, 4);   // virtual size
  Put(program, sections + 12, 0x1000, 4); // virtual address
  Put(program, sections + 16, 0x200, 4);  // raw size
  Put(program, sections + 20, 0x200, 4);  // raw pointer
  Put(program, sections + 36, 0x60000020, 4);
  program[0x200] = '\xC3';  // ret
  return program;
}

std::string ProgramWithManifest(const std::string& manifest) {
  std::string program = SmallProgram();
  const size_t pe = 0x80, optional = pe + 24, section = optional + 224 + 40;
  // Three directories of 0x18 bytes (16 of header, 8 of entry) end at 0x48, and the 16-byte data
  // entry at 0x58.
  const size_t dataAt = 0x58;
  const uint32_t rawSize = static_cast<uint32_t>((dataAt + manifest.size() + 0x1FF) & ~0x1FFu);
  Put(program, pe + 6, 2, 2);  // two sections
  Put(program, optional + 56, 0x2000 + ((rawSize + 0xFFF) & ~0xFFFu), 4);  // image size
  Put(program, optional + 96 + 16, 0x2000, 4);  // the resource directory
  Put(program, optional + 96 + 20, static_cast<uint32_t>(dataAt + manifest.size()), 4);
  program.replace(section, 5, ".rsrc");
  Put(program, section + 8, static_cast<uint32_t>(dataAt + manifest.size()), 4);
  Put(program, section + 12, 0x2000, 4);
  Put(program, section + 16, rawSize, 4);
  Put(program, section + 20, static_cast<uint32_t>(program.size()), 4);
  Put(program, section + 36, 0x40000040, 4);
  std::string resources(rawSize, '\0');
  // Type 24, name 1, language 1033: a directory of one entry each, then the data entry.
  const uint32_t directories[][2] = {{24, 0x80000018}, {1, 0x80000030}, {1033, 0x48}};
  // The high bit of an entry's second field leads to another directory: level 0 points to 0x18,
  // level 1 to 0x30. Level 2 has it clear and points to the data entry at 0x48.
  for (size_t level = 0; level < 3; ++level) {
    Put(resources, 0x18 * level + 14, 1, 2);
    Put(resources, 0x18 * level + 16, directories[level][0], 4);
    Put(resources, 0x18 * level + 20, directories[level][1], 4);
  }
  Put(resources, 0x48, 0x2000 + dataAt, 4);
  Put(resources, 0x4C, static_cast<uint32_t>(manifest.size()), 4);
  resources.replace(dataAt, manifest.size(), manifest);
  return program + resources;
}

std::string UninstallerStub() {
  std::ifstream file(VELMAR_UNINSTALLER_MANIFEST, std::ios::binary);
  std::stringstream manifest;
  manifest << file.rdbuf();
  return ProgramWithManifest(manifest.str());
}

void SetSecurityDirectory(std::string& program, uint32_t offset, uint32_t size) {
  Put(program, kSecurityDirectoryAt, offset, 4);
  Put(program, kSecurityDirectoryAt + 4, size, 4);
}

std::string Signed(const std::string& file, const std::string& table) {
  // The outer % 8 turns 8 into 0 for a file that already fits: 1027 bytes get 5, 1032 get none.
  // The directory is set before the table is added, while the length is still the table's offset.
  std::string bytes = file + std::string((8 - file.size() % 8) % 8, '\0');
  SetSecurityDirectory(bytes, static_cast<uint32_t>(bytes.size()),
                       static_cast<uint32_t>(table.size()));
  return bytes + table;
}

std::vector<SignedCase> SignedCases() {
  std::vector<SignedCase> cases;
  const std::string stub = SmallProgram();
  // Stored blocks of 1 to 8 bytes give unpadded copies of every length modulo 8; their
  // trailers hold 1024, whose two high bytes are zero like the padding after them.
  for (size_t length = 1; length <= 8; ++length) {
    const std::string stored(length, static_cast<char>('a' + length));
    const std::string copy = UnpaddedCopy(stub, stored);
    cases.push_back({"signed, padding " + std::to_string((8 - copy.size() % 8) % 8),
                     Signed(copy), stored});
  }
  cases.push_back({"signed as pack writes it", Signed(AppendStoredBlock(stub, "stored")),
                   "stored"});

  const std::string stored = "stored block";
  // Damaged directories: the block is looked for at the very end, so a trailer is put there.
  const std::string unsigned_ = UnpaddedCopy(stub, stored);
  // The final length of a damaged row: 1040 bytes of copy, 16 of T and 4 of trailer make 1060.
  const uint32_t end = static_cast<uint32_t>(unsigned_.size()) + 20;
  // The T bytes are what a read must return. A reader that followed the directory and stopped at
  // 1040 would find "stored block" instead.
  const auto damaged = [&](const char* name, uint32_t offset, uint32_t size) {
    std::string bytes = unsigned_ + std::string(16, 'T');
    SetSecurityDirectory(bytes, offset, size);
    const uint32_t blockAt = static_cast<uint32_t>(unsigned_.size());
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(blockAt >> shift);
    cases.push_back({name, bytes, std::string(16, 'T')});
  };
  const uint32_t tableAt = static_cast<uint32_t>(unsigned_.size());
  damaged("table size past the end", tableAt, 1000);
  damaged("table not at the end", tableAt, 8);
  // Offset and size add up to the end here and in the next row, so the offset itself has to be
  // refused.
  damaged("table offset 0 with a size", 0, end);
  damaged("table offset inside the headers", 0x100, end - 0x100);
  // In 32 bits 1068 + 0xFFFFFFF8 is 1060, the file's length, so a sum taken in 32 bits would look
  // right.
  damaged("offset past the end, size wrapping around to it", end + 8, 0xFFFFFFF8u);
  damaged("size 0 at the end", end, 0);

  // Headers that hold no security directory: the same directory is not read.
  std::string notPe32 = Signed(UnpaddedCopy(stub, stored));
  notPe32[0x80 + 24] = 0x0B;
  notPe32[0x80 + 24 + 1] = 0x02;  // PE32+
  cases.push_back({"PE32+ headers", notPe32, ""});
  std::string fewDirectories = Signed(UnpaddedCopy(stub, stored));
  // The security directory has index 4, so a count of 4 leaves it out although its bytes are still
  // there.
  Put(fewDirectories, 0x80 + 24 + 92, 4, 4);
  cases.push_back({"four directories", fewDirectories, ""});
  std::string farHeaders = Signed(UnpaddedCopy(stub, stored));
  // The headers would need 248 bytes from there, and 100 are left.
  Put(farHeaders, 0x3C, static_cast<uint32_t>(farHeaders.size() - 100), 4);
  cases.push_back({"PE headers past the end", farHeaders, ""});
  return cases;
}
