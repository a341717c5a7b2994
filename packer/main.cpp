// velmar-pack: writes the uninstallation information block onto a copy of the uninstaller, and
// prints the block of an existing copy.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "block/block_reader.h"
#include "block/block_writer.h"
#include "block/stored_block.h"
#include "description/description_json.h"
#include "description/file_bytes.h"
#include "report/dump_text.h"
#include "report/installation_warnings.h"

namespace {

const int kFailed = 1;
const int kUsage = 2;

const char* const kUsageText =
    "usage:\n"
    "  velmar-pack pack [--strict] <description.json> <stub.exe> <output.exe>\n"
    "      writes the stub with the described uninstallation information appended;\n"
    "      with --strict, warnings about the description are errors\n"
    "  velmar-pack dump [--json] <copy.exe>\n"
    "      prints the information of an uninstaller copy; with --json as a description\n"
    "      that pack turns back into the same copy\n";

int Fail(const std::string& file, const std::string& what) {
  std::cerr << "velmar-pack: " << file << ": " << what << "\n";
  return kFailed;
}

int Pack(const std::string& descriptionPath, const std::string& stubPath,
         const std::string& outputPath, bool strict) {
  std::string json, stub, error;
  if (!ReadFileBytes(descriptionPath, json, error, kMaxDescriptionSize)) {
    return Fail(descriptionPath, error);
  }
  const std::string folder = std::filesystem::u8path(descriptionPath).parent_path().u8string();
  Installation installation;
  Warnings warnings;
  if (!InstallationFromJson(json, folder, installation, error, &warnings)) {
    return Fail(descriptionPath, error);
  }
  for (const Warning& warning : warnings) {
    std::cerr << "velmar-pack: " << descriptionPath << ": warning: " << WarningText(warning)
              << "\n";
  }
  if (strict && !warnings.empty()) {
    return Fail(descriptionPath, "--strict makes the warnings above errors; nothing is written");
  }
  if (!ReadFileBytes(stubPath, stub, error, kMaxProgramSize)) return Fail(stubPath, error);
  std::string copy;
  try {
    copy = BuildUninstallerCopy(stub, installation);
  } catch (const FormatError& formatError) {
    return Fail(descriptionPath, formatError.what());
  }
  if (!WriteFileReplacing(outputPath, copy, error)) return Fail(outputPath, error);
  return 0;
}

// A file that fails to read as a copy may simply be the uninstaller as built.
std::string WhyNoBlock(const std::string& bytes, const std::string& error) {
  const size_t imageEnd = ProgramImageEnd(bytes);
  if (imageEnd && imageEnd == bytes.size()) {
    return "no uninstallation information is appended: the file ends where its program ends, "
           "after " +
           std::to_string(imageEnd) + " bytes (a program as built, not a packed copy)";
  }
  return error;
}

// The copy's layout and its layer keys, the first lines of every dump.
void PrintCopyLines(const std::string& copyPath, size_t fileSize, size_t storedSize,
                    size_t plainSize, const LayerKey& inner, const LayerKey& outer,
                    bool layersThere = true) {
  std::cout << "uninstaller copy " << copyPath << ": stub " << fileSize - 4 - storedSize
            << " bytes, stored block " << storedSize << " bytes";
  if (!layersThere) {
    std::cout << ", too short for its two layers\n";
    return;
  }
  std::cout << ", unwrapped block " << plainSize << " bytes\n"
            << "layers: inner step " << static_cast<int>(inner.step) << " base "
            << static_cast<int>(inner.base) << ", outer step " << static_cast<int>(outer.step)
            << " base " << static_cast<int>(outer.base) << "\n";
}

void PrintList(const char* heading, const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  std::cout << heading << "\n";
  for (const std::string& line : lines) std::cout << "  " << line << "\n";
}

const char* const kNotesHeading =
    "notes (read as the uninstaller reads them, but not as this packer writes):";

// What was readable of a block that the uninstaller refuses, then the damage; exit code 1.
int DumpDamaged(const std::string& copyPath, const std::string& bytes, const std::string& stored,
                const std::string& damage) {
  // The layers unscramble whether or not their sums match: what the bytes say is still shown,
  // as a help in finding where they were changed.
  std::string plain = stored;
  LayerKey inner, outer;
  bool layersRemoved = false;
  if (plain.size() >= 20) {
    outer = {static_cast<uint8_t>(plain[plain.size() - 10]),
             static_cast<uint8_t>(plain[plain.size() - 9])};
    UnwrapLayer(plain);
    inner = {static_cast<uint8_t>(plain[plain.size() - 10]),
             static_cast<uint8_t>(plain[plain.size() - 9])};
    UnwrapLayer(plain);
    layersRemoved = true;
  }
  PrintCopyLines(copyPath, bytes.size(), stored.size(), plain.size(), inner, outer, layersRemoved);
  if (layersRemoved) {
    Installation installation;
    std::string error;
    std::vector<std::string> notes;
    BlockPart readUpTo = BlockPart::All;
    ParsePlainBlock(plain, installation, error, &notes, &readUpTo);
    std::cout << "the block as far as it reads, although the uninstaller refuses it:\n"
              << DescribeInstallation(installation, readUpTo);
    if (readUpTo != BlockPart::All) notes.push_back("the reading stops here: " + error);
    PrintList(kNotesHeading, notes);
  }
  std::cout << "damage: " << damage << "\n";
  return Fail(copyPath, damage);
}

int Dump(const std::string& copyPath, bool asJson) {
  std::string bytes, stored, plain, error;
  if (!ReadFileBytes(copyPath, bytes, error, kMaxProgramSize)) return Fail(copyPath, error);
  if (!ReadStoredBlock(bytes, stored, error)) return Fail(copyPath, WhyNoBlock(bytes, error));
  Installation installation;
  if (!UnwrapStoredBlock(stored, plain, installation.innerLayer, installation.outerLayer, error)) {
    error = WhyNoBlock(bytes, error);
    if (asJson || error.rfind("no uninstallation information", 0) == 0) {
      return Fail(copyPath, error);
    }
    return DumpDamaged(copyPath, bytes, stored, error);
  }
  std::vector<std::string> notes;
  BlockPart readUpTo = BlockPart::All;
  if (!ParsePlainBlock(plain, installation, error, &notes, &readUpTo)) {
    const std::string damage = "the unwrapped block is damaged: " + error;
    if (asJson) return Fail(copyPath, damage);
    PrintCopyLines(copyPath, bytes.size(), stored.size(), plain.size(), installation.innerLayer,
                   installation.outerLayer);
    std::cout << DescribeInstallation(installation, readUpTo);
    PrintList(kNotesHeading, notes);
    std::cout << "damage: " << damage << "\n";
    return Fail(copyPath, damage);
  }
  if (asJson) {
    if (!notes.empty()) {
      return Fail(copyPath, "no description packs back into this block: " + notes.front() +
                                (notes.size() > 1 ? " (and " + std::to_string(notes.size() - 1) +
                                                        " more; dump without --json lists them)"
                                                  : ""));
    }
    std::cout << InstallationToJson(installation);
    return 0;
  }
  PrintCopyLines(copyPath, bytes.size(), stored.size(), plain.size(), installation.innerLayer,
                 installation.outerLayer);
  std::cout << DescribeInstallation(installation);
  PrintList(kNotesHeading, notes);
  Warnings warnings;
  FindWarnings(installation, warnings);
  std::vector<std::string> warningLines;
  for (const Warning& warning : warnings) warningLines.push_back(WarningText(warning));
  PrintList("warnings (what a run may do other than its author meant):", warningLines);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "pack") {
    const bool strict = args.size() == 5 && args[1] == "--strict";
    if (strict) args.erase(args.begin() + 1);
    if (args.size() == 4) return Pack(args[1], args[2], args[3], strict);
  }
  if (args.size() == 2 && args[0] == "dump") return Dump(args[1], false);
  if (args.size() == 3 && args[0] == "dump" && args[1] == "--json") return Dump(args[2], true);
  std::cerr << kUsageText;
  return kUsage;
}
