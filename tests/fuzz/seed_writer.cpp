// Writes the seeds of the uninstaller's fuzz targets: uninstaller copies, plain blocks and their
// pieces (language, template and images blocks, sections) from the sample installation, the
// packer tests' installations and the odd blocks that only the uninstaller's reading takes,
// plus a few wininit.ini files and command lines, and a signed copy, also for the packer's
// target. Each target's seeds go to a folder of its
// name, each in the input form that its target reads (tests/fuzz/uninstaller/*_fuzz.cpp).
//
//   fuzz_seed_writer <source folder> <output folder>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "block/block_writer.h"
#include "block/stored_block.h"
#include "description/description_json.h"
#include "odd_blocks.h"
#include "signed_copies.h"
#include "test_support.h"

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// Has to equal the depth limit of the registry walk itself: main writes one seed at this depth and
// one a level deeper, and only then do the two sit on either side of the limit.
const int kMaxKeyLevels = 512;
fs::path Output;

// Numbers a seed by how many entries its target's folder already holds, so the first is seed-0.
// Seeds of an earlier run count too: a second run into the same folder adds files after them.
void Write(const std::string& target, const std::string& bytes) {
  const fs::path folder = Output / target;
  fs::create_directories(folder);
  const size_t count = static_cast<size_t>(std::distance(fs::directory_iterator(folder), {}));
  std::ofstream(folder / ("seed-" + std::to_string(count)), std::ios::binary) << bytes;
}

// Gives 0xFFFFFFFF when fewer than four bytes are left at the offset, which callers take as "no
// length"; a stored FF FF FF FF ends up the same way. The cast keeps bytes from 0x80 up from being
// sign-extended into the higher bits.
uint32_t BE32(const std::string& bytes, size_t at) {
  if (at + 4 > bytes.size()) return 0xFFFFFFFF;
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes += static_cast<char>(value);
  return bytes;
}

// The pieces of a plain block, found as the uninstaller finds them.
void WritePieces(const std::string& plain) {
  // Written before any parsing, so a block whose lengths or headers don't hold still yields this
  // seed.
  Write("uninstall_info", plain);
  std::string text = plain;
  // A leading backslash means a bundle comes before the text: its length is at bytes 2 to 5 and
  // its data starts at 6. With length 10, the bundle is bytes 6 to 15 and the text starts at 16.
  if (!plain.empty() && plain[0] == '\\') {
    const uint32_t length = BE32(plain, 2);
    if (length == 0xFFFFFFFF || 6 + static_cast<size_t>(length) > plain.size()) return;
    const std::string bundle = plain.substr(6, length);
    text = plain.substr(6 + length);
    size_t position = 0;
    std::string parts[3];
    for (std::string& part : parts) {
      const uint32_t partLength = BE32(bundle, position);
      // A bad length leaves this part and those after it empty, and empty parts get no seed. The
      // text sections are still written.
      if (partLength == 0xFFFFFFFF || position + 4 + partLength > bundle.size()) break;
      part = bundle.substr(position + 4, partLength);
      position += 4 + partLength;
    }
    if (!parts[0].empty()) Write("message_table", parts[0]);
    if (!parts[1].empty()) {
      Write("template_reader", Bytes({0, 0x04, 0x09}) + parts[1]);
      Write("template_reader", Bytes({1, 0x04, 0x07}) + parts[1]);
    }
    if (!parts[2].empty()) {
      Write("images", Bytes({0}) + parts[2]);
      Write("images", Bytes({2}) + parts[2]);
    }
  }
  const char* const headers[] = {"Shared:\r\n", "Backups:\r\n", "Files:\r\n", "Directories:\r\n",
                                 "Registry:\r\n"};
  size_t starts[5];
  // Headers are looked for from the end of the first line, each one after the previous, so their
  // order in the array matters. If one is missing, no section or registry seeds are written.
  size_t from = text.find("\r\n");
  for (int i = 0; i < 5; ++i) {
    starts[i] = from == std::string::npos ? from : text.find(headers[i], from);
    if (starts[i] == std::string::npos) return;
    from = starts[i] + std::char_traits<char>::length(headers[i]);
    starts[i] = from;
  }
  for (int i = 0; i < 4; ++i) {
    // Starts where the search for the next header started above, so it finds the same match and
    // cannot fail.
    const size_t end = text.find(headers[i + 1], starts[i]);
    const std::string section = text.substr(starts[i], end - starts[i]);
    if (!section.empty()) Write("section_lines", std::string(1, i == 0 ? '\0' : '\1') + section);
  }
  const std::string registry = text.substr(starts[4]);
  for (int flags : {1, 3, 4, 5}) {
    Write("registry_walk", Bytes({flags, 0, 0, 0, flags}) + registry);
  }
}

void WriteInstallation(const Installation& installation) {
  std::string plain;
  // An installation that the block format cannot express is skipped, and the remaining ones still
  // get their seeds.
  try {
    plain = BuildPlainBlock(installation);
  } catch (const FormatError&) {
    return;
  }
  WritePieces(plain);
  // A stub of a few bytes stands for the program image.
  Write("uninstall_info", BuildUninstallerCopy("MZ" + std::string(30, '\0'), installation));
}

// Least significant byte first: LE(54, 4) is 36 00 00 00. At most 4 bytes may be asked for, as a
// shift by 32 or more is undefined.
std::string LE(uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
  return out;
}

// A .bmp file: file header, information header, then colour table or masks and pixel bits.
std::string BitmapFile(int32_t width, int32_t height, uint16_t bitCount, uint32_t compression,
                       const std::string& tableAndBits, uint32_t sizeImage = 0) {
  // The fields add up to the 40 bytes that the first one states. A negative height keeps its two's
  // complement bits, so -1 is stored as FF FF FF FF, which marks rows running from the top down.
  const std::string info = LE(40, 4) + LE(static_cast<uint32_t>(width), 4) +
                           LE(static_cast<uint32_t>(height), 4) + LE(1, 2) + LE(bitCount, 2) +
                           LE(compression, 4) + LE(sizeImage, 4) + LE(0, 4) + LE(0, 4) +
                           LE(0, 4) + LE(0, 4);
  const uint32_t size = static_cast<uint32_t>(14 + info.size() + tableAndBits.size());
  return "BM" + LE(size, 4) + LE(0, 4) + LE(54, 4) + info + tableAndBits;
}

// The inverse of BE32: BE(258) is 00 00 01 02.
std::string BE(uint32_t value) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
  return out;
}

// An images block of bitmaps of every kind the reader takes, and an icon file.
std::string KindsOfImages() {
  // Pixel rows are padded to 4 bytes: two 24-bit pixels take 6, stored as 8, hence 16 for two
  // rows. The strings with embedded zero bytes need the s suffix, or they would end at the first
  // zero.
  const std::vector<std::string> files = {
      BitmapFile(2, 2, 24, 0, std::string(16, '\x40')),
      BitmapFile(1, -1, 32, 3, LE(0xFF0000, 4) + LE(0xFF00, 4) + LE(0xFF, 4) + LE(0x123456, 4)),
      BitmapFile(2, 1, 16, 0, std::string(4, '\x11')),
      BitmapFile(4, 1, 1, 0, LE(0, 4) + LE(0xFFFFFF, 4) + LE(0xA0, 4)),
      BitmapFile(2, 2, 8, 1, std::string(256 * 4, '\0') + "\x02\x01\0\0\x02\x02\0\x01"s, 8),
      "\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0\x10\0\0\0\x16\0\0\0"s + std::string(16, '\0'),
  };
  // The number of files, then for each its size, an id counted from 1, and its bytes.
  std::string block = BE(static_cast<uint32_t>(files.size()));
  for (size_t i = 0; i < files.size(); ++i) {
    block += BE(static_cast<uint32_t>(files[i].size())) + BE(static_cast<uint32_t>(i + 1)) + files[i];
  }
  return block;
}

// A file that cannot be opened reads as an empty string, so a wrong source folder shows up only
// when main parses the text.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_seed_writer <source folder> <output folder>\n");
    return 2;
  }
  const fs::path root = argv[1];
  Output = argv[2];

  Installation sample;
  std::string error;
  const fs::path samplePath = root / "sample" / "installation.json";
  if (!InstallationFromJson(ReadFile(samplePath), samplePath.parent_path().string(), sample,
                            error)) {
    std::fprintf(stderr, "fuzz_seed_writer: %s: %s\n", samplePath.c_str(), error.c_str());
    return 1;
  }
  WriteInstallation(sample);
  for (const NamedInstallation& named : SampleInstallations()) WriteInstallation(named.installation);
  // A signed copy, small enough for the uninstaller's inputs of 4 KiB: a PE32 program, the
  // block, the trailer, then the certificate table that the security directory names.
  Installation small;
  small.applicationName = "Signed App";
  small.files = {"C:\\App\\a.txt"};
  const std::string signedCopy =
      Signed(BuildUninstallerCopy(SmallProgram(), small), std::string(64, 'C'));
  Write("uninstall_info", signedCopy);
  Write("packer", "\x02"s + signedCopy);  // read as a copy
  for (const OddBlock& odd : OddBlocks()) {
    WritePieces(odd.block);
    const Installation keys;
    Write("uninstall_info",
          AppendStoredBlock("MZ", WrapLayer(WrapLayer(odd.block, keys.innerLayer.step,
                                                      keys.innerLayer.base),
                                            keys.outerLayer.step, keys.outerLayer.base)));
  }

  for (int size : {0, 2, 5}) Write("images", Bytes({size}) + KindsOfImages());

  // Keys nested as deep as the walk takes them, and one level deeper.
  for (int levels : {kMaxKeyLevels, kMaxKeyLevels + 1}) {
    std::string record = BE(0) + BE(0);
    for (int level = 0; level < levels; ++level) {
      record = BE(1) + "v"s + '\0' + BE(1) + BE(1) + BE(level % 2 ? 1 : 5) + "k"s + '\0' + record;
    }
    for (int flags : {1, 5}) {
      Write("registry_walk", Bytes({flags, 0, 0, 0, 0}) + record + std::string(24, '\0'));
    }
  }

  // wininit.ini: flags, the file to delete, NUL, the file's contents.
  const std::string file = "C:\\Program Files\\App\\uninstall.exe";
  for (const std::string& contents :
       {""s, "[Rename]\r\n"s, "[rename]"s, "[boot]\r\nx=1\r\n"s,
        "[Rename]\r\nNUL=C:\\OLD.DLL\r\n[Other]\r\na=b\r\n"s,
        "[Rename]\r\nNUL=" + file + "\r\n", "a\0b\r\n[Rename]\r\n"s}) {
    for (int flags : {0, 2, 8, 24}) Write("wininit", Bytes({flags}) + file + '\0' + contents);
  }

  for (const char* line :
       {"uninstall.exe", "\"C:\\Program Files\\App\\uninstall.exe\" /SILENT",
        "uninstall.exe /silent /noremove", "uninstall.exe /LOG=C:\\run.log",
        "\"C:\\App\\un.exe\" /LOG=\"C:\\My Logs\\run.log\" /NOREMOVE",
        "uninstall.exe /LOG=C:\\/SILENT.txt", "uninstall.exe /LOG=\"C:\\unended"}) {
    Write("command_line", line);
  }
  return 0;
}
