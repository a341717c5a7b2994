// The tool's command line: a command, its options in any place (long ones also as
// --name=value), its files, and the options of every command (help, version, quiet, verbose).
#pragma once

#include <string>
#include <utility>
#include <vector>

struct OptionRule {
  const char* name;       // "--strict"
  const char* shortName;  // "-o", or nullptr
  bool takesValue;
  bool repeatable;        // else a second one is an error
};

struct CommandRule {
  const char* name;
  size_t operands;           // exactly this many files
  const char* operandNames;  // "a description, a stub and an output file", for errors
  std::vector<OptionRule> options;
};

enum class Verbosity { Quiet, Normal, Verbose };

struct CommandLine {
  const CommandRule* command = nullptr;  // points into the table of commands; null for none
  // Each option given, by its long name, with its value ("" for none), in the order given.
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<std::string> operands;
  bool help = false, version = false;
  Verbosity verbosity = Verbosity::Normal;

  bool Has(const std::string& name) const;
  std::string Value(const std::string& name) const;  // "" when absent
};

// The tool's commands: pack, dump and describe.
const std::vector<CommandRule>& Commands();

// Reads the arguments after the program's name. False for a command line that no run can
// follow, with what is wrong in `error` (the command's name first, where one was given);
// with --help or --version among the arguments only an unknown command is such an error.
bool ReadCommandLine(const std::vector<std::string>& args, CommandLine& line, std::string& error);
