// Fuzz target over the reader of registry files and the description that describe makes of
// one. The input is the file. It is read as an ANSI file in code pages 1252, 1251 and 932 (a
// file with a byte order mark is UTF-16 in all); a file that does not read has an error, and the
// entries of one that does come in the order of their lines. A file that reads is then
// described, in the first of them that reads it, as the only registry file of an installation, and the description read back
// through pack's reader as the tool does: it is refused with an error that finds its origin,
// or it packs, and the block reads back as the same installation.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "block/block_reader.h"
#include "block/block_writer.h"
#include "describe/describe.h"
#include "describe/reg_file.h"
#include "description/description_json.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// Where describe finds the file: one per fuzzing process.
const std::string& InputPath() {
  static const std::string path =
      "/tmp/velmar-fuzz-registry-file-" + std::to_string(getpid()) + ".reg";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  int read = 0;
  for (int number : {1252, 1251, 932}) {
    CodePage codePage;
    Require(FindCodePage(number, codePage));
    std::vector<RegEntry> entries;
    std::string error;
    if (!ReadRegFile(bytes, codePage, entries, error)) {
      Require(!error.empty());
      continue;
    }
    if (!read) read = number;
    int line = 0;
    for (const RegEntry& entry : entries) {
      Require(entry.line >= line && entry.line >= 1);
      line = entry.line;
    }
  }
  if (!read) return 0;

  {
    std::ofstream file(InputPath(), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) return 0;
  }
  DescribeOptions options;
  options.application = "Fuzzed Application";
  options.codePage = std::to_string(read);
  options.regFiles.push_back(InputPath());
  options.outputFolder = "/nonexistent-velmar-fuzz";
  DescribeResult result;
  std::string error;
  if (!MakeDescription(options, result, error)) {
    Require(!error.empty());
    return 0;
  }
  Installation installation;
  if (!InstallationFromJson(result.json, options.outputFolder, installation, error)) {
    Require(!error.empty());
    OriginOf(error, result.origins);
    return 0;
  }
  const std::string plain = BuildPlainBlock(installation);
  Installation back;
  back.innerLayer = installation.innerLayer;
  back.outerLayer = installation.outerLayer;
  Require(ParsePlainBlock(plain, back, error));
  Require(back == installation);
  return 0;
}
