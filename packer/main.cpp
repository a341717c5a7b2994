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
#include "description/standard_streams.h"
#include "help_text.h"
#include "tool_entry.h"
#include "report/dump_text.h"
#include "report/installation_warnings.h"
#include "report/warning_options.h"

namespace {

// A failure while doing the work ends with 1, a command line that cannot be understood with 2
// after the usage text.
const int kFailed = 1;
const int kUsage = 2;

// The warnings that --no-warn turns off, by their ids; set before a command runs.
std::set<std::string> noWarnIds;

// The warnings that are left once --no-warn has turned some off.
Warnings Shown(const Warnings& warnings) { return WarningsLeft(warnings, noWarnIds); }

// Returns the exit code so that a caller can report and leave in one statement. Messages go to
// stderr, which keeps stdout for the dump or the description.
int Fail(const std::string& file, const std::string& what) {
  std::cerr << "velmar-pack: " << file << ": " << what << "\n";
  return kFailed;
}

// A description from standard input names its files from the current folder.
std::string FolderOf(const std::string& path) {
  if (IsStandardStreamName(path)) return "";
  return std::filesystem::u8path(path).parent_path().u8string();
}

int Pack(const std::string& descriptionFile, const std::string& stubFile,
         const std::string& outputFile, bool strict, Verbosity verbosity) {
  const std::string descriptionPath = InputName(descriptionFile), stubPath = InputName(stubFile),
                    outputPath = OutputName(outputFile);
  std::string json, stub, error;
  if (!ReadInputBytes(descriptionFile, json, error, kMaxDescriptionSize)) {
    return Fail(descriptionPath, error);
  }
  Installation installation;
  Warnings warnings;
  if (!InstallationFromJson(json, FolderOf(descriptionFile), installation, error, &warnings,
                            &noWarnIds)) {
    std::cerr << ErrorLine(descriptionPath, json, error) << "\n";
    return kFailed;
  }
  warnings = Shown(warnings);
  // Under --strict the warnings are the errors, which --quiet still shows.
  const bool refused = strict && !warnings.empty();
  if (verbosity != Verbosity::Quiet || refused) {
    for (const std::string& line : WarningLines(descriptionPath, json, warnings)) {
      std::cerr << line << "\n";
    }
  }
  if (refused) {
    return Fail(descriptionPath, "--strict makes the warnings above errors; nothing is written");
  }
  if (!ReadInputBytes(stubFile, stub, error, kMaxProgramSize)) return Fail(stubPath, error);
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
  if (wasSigned && verbosity != Verbosity::Quiet && !noWarnIds.count("signed-stub")) {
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
  if (!WriteOutputBytes(outputFile, copy, error)) return Fail(outputPath, error);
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

// An empty list prints nothing, not even its heading.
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

int Dump(const std::string& copyFile, bool asJson) {
  const std::string copyPath = InputName(copyFile);
  std::string bytes, stored, plain, error;
  if (!ReadInputBytes(copyFile, bytes, error, kMaxProgramSize)) return Fail(copyPath, error);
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

// Stands where Fail otherwise takes a file name, for errors that belong to no single file.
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

// A wrong command line: what is wrong, the command's usage, exit code 2.
int WrongArguments(const std::string& command, const std::string& what) {
  std::cerr << "velmar-pack: " << what << "\n" << UsageHint(command);
  return kUsage;
}

// Reads describe's options in their order; false (with what is wrong in `error`) for a command
// line that no description can follow.
bool ReadDescribeOptions(const CommandLine& line, DescribeOptions& options,
                         std::string& outputPath, std::string& error) {
  const auto& given = line.options;
  for (size_t i = 0; i < given.size(); ++i) {
    const std::string& option = given[i].first;
    const std::string& value = given[i].second;
    if (option == "--tree") {
      if (i + 1 >= given.size() || given[i + 1].first != "--to") {
        error = "--tree " + value + " needs --to <path> right after it";
        return false;
      }
      options.trees.push_back({value, given[++i].second});
    } else if (option == "--to") {
      error = "--to follows a --tree <folder>";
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
        error = "--backup takes <copy>=<target>[=<file>], not " + value;
        return false;
      }
      const size_t second = value.find('=', first + 1);
      options.backups.push_back(
          {value.substr(0, first),
           value.substr(first + 1, second == std::string::npos ? second : second - first - 1),
           second == std::string::npos ? "" : value.substr(second + 1)});
      if (IsStandardStreamName(options.backups.back().hostFile)) {
        error = "--backup: the target's file is read for its version and time: it cannot be "
                "standard input";
        return false;
      }
    } else if (option == "--name") {
      options.application = value;
    } else if (option == "--code-page") {
      options.codePage = value;
    } else if (option == "--interface") {
      options.interfaceFile = value;
    } else if (option == "--standard-interface") {
      options.standardInterface = true;
    } else if (option == "--schema") {
      options.schema = value;
    } else if (option == "--output") {
      outputPath = value;
    }
  }
  size_t fromInput = IsStandardStreamName(options.interfaceFile) ? 1 : 0;
  for (const std::string& file : options.regFiles) fromInput += IsStandardStreamName(file);
  if (fromInput > 1) {
    error = "standard input (-) can be read once: give it to one --reg or --interface";
    return false;
  }
  return CheckDescribeArguments(options, error);
}

// Writes the description, checked as pack reads it, with its notes and warnings and, when
// verbose, a summary of what it records on stderr.
int Describe(const CommandLine& line) {
  DescribeOptions options;
  std::string outputPath, error;
  if (!ReadDescribeOptions(line, options, outputPath, error)) {
    return WrongArguments(kDescribe, std::string(kDescribe) + ": " + error);
  }
  const bool toStandardOutput = outputPath.empty() || IsStandardStreamName(outputPath);
  options.outputFolder =
      toStandardOutput ? "" : std::filesystem::u8path(outputPath).parent_path().u8string();
  std::error_code code;
  if (!options.outputFolder.empty() &&
      !std::filesystem::is_directory(std::filesystem::u8path(options.outputFolder), code)) {
    return Fail(outputPath, "its folder does not exist");
  }
  const bool strict = line.Has("--strict");
  DescribeResult result;
  if (!MakeDescription(options, result, error)) return Fail(kDescribe, error);
  const bool quiet = line.verbosity == Verbosity::Quiet;
  for (const std::string& note : result.notes) {
    if (!quiet) PrintDescribeLine("note: ", note);
  }
  Installation installation;
  Warnings warnings;
  if (!InstallationFromJson(result.json, options.outputFolder, installation, error, &warnings)) {
    PrintDescribeLine("", error, OriginOf(error, result.origins));
    return kFailed;
  }
  warnings = Shown(warnings);
  // Under --strict the warnings are the errors, which --quiet still shows.
  const bool refused = strict && !warnings.empty();
  for (const Warning& warning : warnings) {
    if (quiet && !refused) break;
    PrintDescribeLine("warning[" + warning.id + "]: ", WarningText(warning),
                      OriginOf(warning.place, result.origins));
  }
  if (refused) {
    return Fail(kDescribe, "--strict makes the warnings above errors; nothing is written");
  }
  if (line.verbosity == Verbosity::Verbose) std::cerr << DescribeInstallation(installation);
  if (!WriteOutputBytes(toStandardOutput ? "-" : outputPath, result.json, error)) {
    return Fail(OutputName(toStandardOutput ? "-" : outputPath), error);
  }
  return 0;
}

// pack, dump and describe as the command line asks.
int RunCommand(const CommandLine& line) {
  const std::string command = line.command->name;
  const std::vector<std::string>& files = line.operands;
  for (const auto& option : line.options) {
    std::string error;
    if (option.first == "--no-warn" && !AddNoWarnIds(option.second, noWarnIds, error)) {
      return WrongArguments(command, command + ": " + error);
    }
  }
  if (command == "pack") {
    if (IsStandardStreamName(files[0]) && IsStandardStreamName(files[1])) {
      return WrongArguments(command, "pack: standard input (-) can be read once: give it to the "
                                     "description or to the stub");
    }
    return Pack(files[0], files[1], files[2], line.Has("--strict"), line.verbosity);
  }
  if (command == "dump") return Dump(files[0], line.Has("--json"));
  return Describe(line);
}


// The run on the arguments after the program's name, as UTF-8 text.
int Run(const std::vector<std::string>& args) {
  CommandLine line;
  std::string error;
  if (!ReadCommandLine(args, line, error)) {
    return WrongArguments(line.command ? line.command->name : "", error);
  }
  if (line.version) {
    std::cout << VersionText();
    return 0;
  }
  if (line.help) {
    std::cout << (line.command ? CommandHelp(line.command->name) : ToolHelp());
    return 0;
  }
  return RunCommand(line);
}

}  // namespace

int main(int argc, char** argv) { return RunTool(argc, argv, Run); }
