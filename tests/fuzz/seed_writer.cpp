// Writes the seeds of the uninstaller's fuzz targets: uninstaller copies, plain blocks and their
// pieces (language, template and images blocks, sections) from the sample installation, the
// packer tests' installations and the odd blocks that only the uninstaller's reading takes,
// plus a few wininit.ini files and command lines. Each target's seeds go to a folder of its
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
#include "test_support.h"

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

fs::path Output;

void Write(const std::string& target, const std::string& bytes) {
  const fs::path folder = Output / target;
  fs::create_directories(folder);
  const size_t count = static_cast<size_t>(std::distance(fs::directory_iterator(folder), {}));
  std::ofstream(folder / ("seed-" + std::to_string(count)), std::ios::binary) << bytes;
}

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
  Write("uninstall_info", plain);
  std::string text = plain;
  if (!plain.empty() && plain[0] == '\\') {
    const uint32_t length = BE32(plain, 2);
    if (length == 0xFFFFFFFF || 6 + static_cast<size_t>(length) > plain.size()) return;
    const std::string bundle = plain.substr(6, length);
    text = plain.substr(6 + length);
    size_t position = 0;
    std::string parts[3];
    for (std::string& part : parts) {
      const uint32_t partLength = BE32(bundle, position);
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
  size_t from = text.find("\r\n");
  for (int i = 0; i < 5; ++i) {
    starts[i] = from == std::string::npos ? from : text.find(headers[i], from);
    if (starts[i] == std::string::npos) return;
    from = starts[i] + std::char_traits<char>::length(headers[i]);
    starts[i] = from;
  }
  for (int i = 0; i < 4; ++i) {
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
  try {
    plain = BuildPlainBlock(installation);
  } catch (const FormatError&) {
    return;
  }
  WritePieces(plain);
  // A stub of a few bytes stands for the program image.
  Write("uninstall_info", BuildUninstallerCopy("MZ" + std::string(30, '\0'), installation));
}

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
  for (const OddBlock& odd : OddBlocks()) {
    WritePieces(odd.block);
    const Installation keys;
    Write("uninstall_info",
          AppendStoredBlock("MZ", WrapLayer(WrapLayer(odd.block, keys.innerLayer.step,
                                                      keys.innerLayer.base),
                                            keys.outerLayer.step, keys.outerLayer.base)));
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
