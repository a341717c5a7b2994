// velmar-pack: writes the uninstallation information block onto a copy of the uninstaller, and
// prints the block of an existing copy.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "description_json.h"
#include "dump_text.h"
#include "file_bytes.h"
#include "uninstall_block.h"

namespace {

const int kFailed = 1;
const int kUsage = 2;

const char* const kUsageText =
    "usage:\n"
    "  velmar-pack pack <description.json> <stub.exe> <output.exe>\n"
    "      writes the stub with the described uninstallation information appended\n"
    "  velmar-pack dump [--json] <copy.exe>\n"
    "      prints the information of an uninstaller copy; with --json as a description\n"
    "      that pack turns back into the same copy\n";

int Fail(const std::string& file, const std::string& what) {
  std::cerr << "velmar-pack: " << file << ": " << what << "\n";
  return kFailed;
}

int Pack(const std::string& descriptionPath, const std::string& stubPath,
         const std::string& outputPath) {
  std::string json, stub, error;
  if (!ReadFileBytes(descriptionPath, json, error)) return Fail(descriptionPath, error);
  const std::string folder = std::filesystem::u8path(descriptionPath).parent_path().u8string();
  Installation installation;
  std::vector<std::string> warnings;
  if (!InstallationFromJson(json, folder, installation, error, &warnings))
    return Fail(descriptionPath, error);
  for (const std::string& warning : warnings)
    std::cerr << "velmar-pack: " << descriptionPath << ": warning: " << warning << "\n";
  if (!ReadFileBytes(stubPath, stub, error)) return Fail(stubPath, error);
  std::string copy;
  try {
    copy = BuildUninstallerCopy(stub, installation);
  } catch (const FormatError& formatError) {
    return Fail(descriptionPath, formatError.what());
  }
  if (!WriteFileReplacing(outputPath, copy, error)) return Fail(outputPath, error);
  return 0;
}

int Dump(const std::string& copyPath, bool asJson) {
  std::string bytes, stored, plain, error;
  if (!ReadFileBytes(copyPath, bytes, error)) return Fail(copyPath, error);
  Installation installation;
  if (!ReadStoredBlock(bytes, stored, error) ||
      !UnwrapStoredBlock(stored, plain, installation.innerLayer, installation.outerLayer, error)) {
    return Fail(copyPath, error);
  }
  std::vector<std::string> notes;
  if (!ParsePlainBlock(plain, installation, error, &notes)) {
    return Fail(copyPath, "the unwrapped block is damaged: " + error);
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
  const size_t stubSize = bytes.size() - 4 - stored.size();
  std::cout << "uninstaller copy " << copyPath << ": stub " << stubSize << " bytes, stored block "
            << stored.size() << " bytes, unwrapped block " << plain.size() << " bytes\n"
            << "layers: inner step " << static_cast<int>(installation.innerLayer.step) << " base "
            << static_cast<int>(installation.innerLayer.base) << ", outer step "
            << static_cast<int>(installation.outerLayer.step) << " base "
            << static_cast<int>(installation.outerLayer.base) << "\n"
            << DescribeInstallation(installation);
  if (!notes.empty()) {
    std::cout << "notes (read as the uninstaller reads them, but not as this packer writes):\n";
    for (const std::string& note : notes) std::cout << "  " << note << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 4 && args[0] == "pack") return Pack(args[1], args[2], args[3]);
  if (args.size() == 2 && args[0] == "dump") return Dump(args[1], false);
  if (args.size() == 3 && args[0] == "dump" && args[1] == "--json") return Dump(args[2], true);
  std::cerr << kUsageText;
  return kUsage;
}
