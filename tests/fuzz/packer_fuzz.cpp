// Fuzz target over the packer's readers. The first byte picks the reader, the rest is its
// input:
//   0: a JSON description; what it reads must pack, and read back from the block and from the
//      description written for it, as the same installation; its messages are placed in its
//      text, at a line and column inside it;
//   1: a plain (unwrapped) block, read with notes and printed; a block read without notes must
//      come back byte for byte from the description written for it;
//   2: an uninstaller copy, through its trailer and layers, and its signature taken off.
// Any crash, sanitizer report or broken round trip is a finding; each becomes a test case.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "block/block_reader.h"
#include "block/block_writer.h"
#include "block/signed_file.h"
#include "block/stored_block.h"
#include "description/description_json.h"
#include "description/diagnostic_lines.h"
#include "description/text_places.h"
#include "report/dump_text.h"
#include "report/installation_warnings.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void FuzzDescription(const std::string& json) {
  Installation read;
  std::string error;
  Warnings warnings;
  // No folder of that name: templateFile and imagesFile cannot reach files of the machine.
  if (!InstallationFromJson(json, "/nonexistent-velmar-fuzz", read, error, &warnings)) {
    Require(!error.empty());
    ErrorLine("d.json", json, error);
    return;
  }
  const size_t lines = static_cast<size_t>(std::count(json.begin(), json.end(), '\n')) + 1;
  std::vector<std::string> pointers;
  for (const Warning& warning : warnings) pointers.push_back(warning.place);
  for (const TextPlace& place : FindTextPlaces(json, pointers)) {
    Require(place.line >= 1 && place.line <= lines && place.column >= 1 &&
            place.column <= json.size() + 1);
  }
  const std::string plain = BuildPlainBlock(read);
  Installation back;
  back.innerLayer = read.innerLayer;
  back.outerLayer = read.outerLayer;
  Require(ParsePlainBlock(plain, back, error));
  Require(back == read);
  Installation again;
  Require(InstallationFromJson(InstallationToJson(read), "", again, error));
  Require(again == read);
}

void FuzzPlainBlock(const std::string& plain) {
  Installation read;
  std::string error;
  std::vector<std::string> notes;
  BlockPart readUpTo = BlockPart::All;
  const bool ok = ParsePlainBlock(plain, read, error, &notes, &readUpTo);
  DescribeInstallation(read, readUpTo);
  if (!ok) return;
  Warnings warnings;
  FindWarnings(read, warnings);
  if (!notes.empty()) return;
  Installation again;
  Require(InstallationFromJson(InstallationToJson(read), "", again, error));
  Require(BuildPlainBlock(again) == plain);
}

void FuzzCopy(const std::string& copy) {
  std::string plain, error;
  LayerKey inner, outer;
  ProgramImageEnd(copy);
  Require(CopyEnd(copy) <= copy.size());
  std::string unsignedCopy = copy;
  CertificateTable table;
  if (RemoveSignature(unsignedCopy)) Require(!FindCertificateTable(unsignedCopy, table));
  if (ReadUninstallerCopy(copy, plain, inner, outer, error)) FuzzPlainBlock(plain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: FuzzDescription(input); break;
    case 1: FuzzPlainBlock(input); break;
    default: FuzzCopy(input); break;
  }
  return 0;
}
