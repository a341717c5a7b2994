// velmar-pack: writes the uninstallation information block onto a copy of the uninstaller, and
// prints the block of an existing copy.
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "block/block_reader.h"
#include "block/block_writer.h"
#include "block/signed_file.h"
#include "block/stored_block.h"
#include "block/uninstaller_stub.h"
#include "command_line.h"
#include "describe/describe.h"
#include "description/description_json.h"
#include "description/diagnostic_lines.h"
#include "description/file_bytes.h"
#include "report/dump_text.h"
#include "report/installation_warnings.h"
#include "report/warning_options.h"

namespace {

const int kFailed = 1;
const int kUsage = 2;

const char* const kUsageText =
    "usage:\n"
    "  velmar-pack pack [--strict] <description.json> <stub.exe> <output.exe>\n"
    "      writes the stub with the described uninstallation information appended;\n"
    "      with --strict, warnings about the description are errors; sign the output\n"
    "      afterwards (a signed stub's signature is taken off)\n"
    "  velmar-pack dump [--json] <copy.exe>\n"
    "      prints the information of an uninstaller copy; with --json as a description\n"
    "      that pack turns back into the same copy\n"
    "  velmar-pack describe [options] [-o <description.json>]\n"
    "      writes the description of an installation from what it put on the system:\n"
    "      --tree <folder> --to <path>   a staged folder and the path it is installed to\n"
    "      --reg <file.reg>              registry entries as the registry editor exports them\n"
    "      --owned <key>                 a key the installation owns: removed with its subtree\n"
    "      --existing <key>              a key that was there before: never removed\n"
    "      --shared <path>, --shared-com <path>   a shared file (a COM server)\n"
    "      --backup <copy>=<target>[=<file>]      a backup; the target as installed is\n"
    "                                    <file>, or found in a staged folder\n"
    "      --standard-interface          the standard messages in English and a plain window\n"
    "      --name <text>, --code-page <number|latin1>, --interface <fragment.json>,\n"
    "      --schema <uri>, --strict      (warnings are errors; nothing is written)\n"
    "      each of --tree/--to, --reg, --owned, --existing, --shared, --backup repeatable\n"
    "  --no-warn=<id>[,<id>...], with any command: turns off the warnings of these ids\n"
    "      (velmar-pack --no-warn=list names them all)\n";

// The warnings that --no-warn turns off, by their ids; set in main before a command runs.
std::set<std::string> noWarnIds;

// The warnings that are left once --no-warn has turned some off.
Warnings Shown(const Warnings& warnings) { return WarningsLeft(warnings, noWarnIds); }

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
  if (!InstallationFromJson(json, folder, installation, error, &warnings, &noWarnIds)) {
    std::cerr << ErrorLine(descriptionPath, json, error) << "\n";
    return kFailed;
  }
  warnings = Shown(warnings);
  for (const std::string& line : WarningLines(descriptionPath, json, warnings)) {
    std::cerr << line << "\n";
  }
  if (strict && !warnings.empty()) {
    return Fail(descriptionPath, "--strict makes the warnings above errors; nothing is written");
  }
  if (!ReadFileBytes(stubPath, stub, error, kMaxProgramSize)) return Fail(stubPath, error);
  // A copy that is packed again would carry two blocks, of which the uninstaller reads the
  // last; a plain stub fails the trailer or the lane sums of the two layers.
  std::string plain, unused;
  LayerKey inner, outer;
  if (ReadUninstallerCopy(stub, plain, inner, outer, unused)) {
    return Fail(stubPath, "it already carries uninstallation information (a packed copy, not "
                          "the uninstaller as built); nothing is written");
  }
  const bool wasSigned = RemoveSignature(stub);
  std::string what;
  if (!IsUninstallerStub(stub, what)) {
    return Fail(stubPath, what + ": give the uninstaller as built (VelmarUninstaller.exe); "
                                 "nothing is written");
  }
  if (wasSigned && !noWarnIds.count("signed-stub")) {
    std::cerr << "velmar-pack: " << stubPath << ": warning[signed-stub]: the stub is signed; its "
              << "signature is taken off, since it does not cover the block: sign " << outputPath
              << " again\n";
  }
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
  std::string what;
  if (!ProgramImageEnd(bytes) && !IsUninstallerStub(bytes, what)) {
    return "not an uninstaller copy: no trailer (" + what + ")";
  }
  const size_t imageEnd = ProgramImageEnd(bytes);
  // Signing pads a program to a multiple of 8 before its certificate table.
  CertificateTable table;
  const bool isSigned = FindCertificateTable(bytes, table);
  const size_t end = isSigned ? table.offset : bytes.size();
  if (imageEnd && imageEnd <= end && end - imageEnd < (isSigned ? 8u : 1u)) {
    return "no uninstallation information is appended: the file ends where its program ends, "
           "after " +
           std::to_string(imageEnd) + " bytes (a program as built, not a packed copy)";
  }
  return error;
}

// The copy's layout and its layer keys, the first lines of every dump.
void PrintCopyLines(const std::string& copyPath, const std::string& bytes, size_t storedSize,
                    size_t plainSize, const LayerKey& inner, const LayerKey& outer,
                    bool layersThere = true) {
  std::cout << "uninstaller copy " << copyPath << ": stub " << CopyEnd(bytes) - 4 - storedSize
            << " bytes, stored block " << storedSize << " bytes";
  CertificateTable table;
  if (FindCertificateTable(bytes, table)) {
    std::cout << ", certificate table " << table.size << " bytes at " << table.offset;
  }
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
  PrintCopyLines(copyPath, bytes, stored.size(), plain.size(), inner, outer, layersRemoved);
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
    PrintCopyLines(copyPath, bytes, stored.size(), plain.size(), installation.innerLayer,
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
  PrintCopyLines(copyPath, bytes, stored.size(), plain.size(), installation.innerLayer,
                 installation.outerLayer);
  std::cout << DescribeInstallation(installation);
  PrintList(kNotesHeading, notes);
  Warnings warnings;
  FindWarnings(installation, warnings);
  std::vector<std::string> warningLines;
  for (const Warning& warning : Shown(warnings)) {
    warningLines.push_back("[" + warning.id + "] " + WarningText(warning));
  }
  PrintList("warnings (what a run may do other than its author meant):", warningLines);
  return 0;
}

const char* const kDescribe = "describe";

// An error or warning about an item from a registry file is placed at its line there, in the
// form that editors read; the others name describe and where the item came from.
void PrintDescribeLine(const std::string& kind, const std::string& text,
                       const std::string& origin = "") {
  std::string file;
  size_t line = 0;
  if (OriginFileLine(origin, file, line)) {
    std::cerr << file << ":" << line << ":1: " << (kind.empty() ? "error: " : kind) << text
              << "\n";
    return;
  }
  std::cerr << "velmar-pack: " << kDescribe << ": " << kind << text
            << (origin.empty() ? "" : " (" + origin + ")") << "\n";
}

// Reads describe's options; false (after saying why) for wrong arguments.
bool ReadDescribeOptions(const std::vector<std::string>& args, DescribeOptions& options,
                         std::string& outputPath, bool& strict) {
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option == "--strict") {
      strict = true;
      continue;
    }
    if (option == "--standard-interface") {
      options.standardInterface = true;
      continue;
    }
    static const std::set<std::string> kValued = {
        "--tree", "--to", "--reg", "--owned", "--existing", "--shared", "--shared-com",
        "--backup", "--name", "--code-page", "--interface", "--schema", "-o"};
    if (!kValued.count(option)) {
      std::cerr << "velmar-pack: describe: " << option << " is not an option of describe\n";
      return false;
    }
    if (i + 1 >= args.size()) {
      std::cerr << "velmar-pack: describe: " << option << " needs a value\n";
      return false;
    }
    const std::string& value = args[++i];
    if (option == "--tree") {
      if (i + 2 >= args.size() || args[i + 1] != "--to") {
        std::cerr << "velmar-pack: describe: --tree " << value
                  << " needs --to <path> right after it\n";
        return false;
      }
      options.trees.push_back({value, args[i + 2]});
      i += 2;
    } else if (option == "--to") {
      std::cerr << "velmar-pack: describe: --to follows a --tree <folder>\n";
      return false;
    } else if (option == "--reg") {
      options.regFiles.push_back(value);
    } else if (option == "--owned") {
      options.ownedKeys.push_back(value);
    } else if (option == "--existing") {
      options.existingKeys.push_back(value);
    } else if (option == "--shared" || option == "--shared-com") {
      options.shared.push_back({value, option == "--shared-com"});
    } else if (option == "--backup") {
      const size_t first = value.find('=');
      if (first == std::string::npos || first == 0 || first + 1 == value.size()) {
        std::cerr << "velmar-pack: describe: --backup takes <copy>=<target>[=<file>], not "
                  << value << "\n";
        return false;
      }
      const size_t second = value.find('=', first + 1);
      options.backups.push_back(
          {value.substr(0, first),
           value.substr(first + 1, second == std::string::npos ? second : second - first - 1),
           second == std::string::npos ? "" : value.substr(second + 1)});
    } else if (option == "--name") {
      options.application = value;
    } else if (option == "--code-page") {
      options.codePage = value;
    } else if (option == "--interface") {
      options.interfaceFile = value;
    } else if (option == "--schema") {
      options.schema = value;
    } else if (option == "-o") {
      outputPath = value;
    }
  }
  return true;
}

// Writes the description, checked as pack reads it, and a summary of what it records on
// stderr.
int Describe(const std::vector<std::string>& args) {
  DescribeOptions options;
  std::string outputPath;
  bool strict = false;
  if (!ReadDescribeOptions(args, options, outputPath, strict)) {
    std::cerr << kUsageText;
    return kUsage;
  }
  options.outputFolder =
      outputPath.empty() ? "" : std::filesystem::u8path(outputPath).parent_path().u8string();
  std::error_code code;
  if (!options.outputFolder.empty() &&
      !std::filesystem::is_directory(std::filesystem::u8path(options.outputFolder), code)) {
    return Fail(outputPath, "its folder does not exist");
  }
  DescribeResult result;
  std::string error;
  if (!MakeDescription(options, result, error)) return Fail(kDescribe, error);
  for (const std::string& note : result.notes) PrintDescribeLine("note: ", note);
  Installation installation;
  Warnings warnings;
  if (!InstallationFromJson(result.json, options.outputFolder, installation, error, &warnings)) {
    PrintDescribeLine("", error, OriginOf(error, result.origins));
    return kFailed;
  }
  warnings = Shown(warnings);
  for (const Warning& warning : warnings) {
    PrintDescribeLine("warning[" + warning.id + "]: ", WarningText(warning),
                      OriginOf(warning.place, result.origins));
  }
  if (strict && !warnings.empty()) {
    return Fail(kDescribe, "--strict makes the warnings above errors; nothing is written");
  }
  std::cerr << DescribeInstallation(installation);
  if (outputPath.empty()) {
    std::cout << result.json;
  } else if (!WriteFileReplacing(outputPath, result.json, error)) {
    return Fail(outputPath, error);
  }
  return 0;
}

int Run(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  bool listed = false;
  std::string error;
  if (!TakeNoWarnOptions(args, noWarnIds, listed, error)) {
    std::cerr << "velmar-pack: " << error << "\n" << kUsageText;
    return kUsage;
  }
  if (listed) {
    for (size_t i = 0; i < kWarningIdCount; ++i) {
      std::cout << kWarningIds[i].id << ": " << kWarningIds[i].about << "\n";
    }
    if (args.empty()) return 0;
  }
  if (!args.empty() && args[0] == "pack") {
    const bool strict = args.size() == 5 && args[1] == "--strict";
    if (strict) args.erase(args.begin() + 1);
    if (args.size() == 4) return Pack(args[1], args[2], args[3], strict);
  }
  if (!args.empty() && args[0] == "describe") return Describe(args);
  if (args.size() == 2 && args[0] == "dump") return Dump(args[1], false);
  if (args.size() == 3 && args[0] == "dump" && args[1] == "--json") return Dump(args[2], true);
  std::cerr << kUsageText;
  return kUsage;
}

}  // namespace

int main(int argc, char** argv) { return RunTool(argc, argv, Run); }
