/*
 * Reads the arguments into a CommandLine by looking each one up in tables of rules. The first
 * argument that is no option picks the command, and that choice decides which further options are
 * known and how many files must follow. Faults do not stop the reading, except for an unknown
 * command; the first one is kept and weighed at the end against --help and --version. Options are
 * stored under their long names, which is how Has and Value look for them.
 */
#include "command_line.h"

namespace {

const OptionRule kEveryCommand[] = {
    {"--help", "-h", false, true},
    {"--version", nullptr, false, true},
    {"--quiet", "-q", false, true},
    {"--verbose", "-v", false, true},
};

// Takes a pointer range so that the fixed array and a command's vector can both be searched. A
// rule without a short name holds nullptr, which must be tested before the comparison, since a
// std::string cannot be compared with a null pointer.
const OptionRule* FindOption(const OptionRule* begin, const OptionRule* end,
                             const std::string& name) {
  for (const OptionRule* rule = begin; rule != end; ++rule) {
    if (name == rule->name || (rule->shortName && name == rule->shortName)) return rule;
  }
  return nullptr;
}

std::string CommandNames() {
  std::string names;
  const std::vector<CommandRule>& commands = Commands();
  for (size_t i = 0; i < commands.size(); ++i) {
    names += (i == 0 ? "" : i + 1 == commands.size() ? " or " : ", ") +
             std::string(commands[i].name);
  }
  return names;
}

}  // namespace

// Built on the first call and kept until the program ends: CommandLine::command points into this
// vector, so it must not be copied or changed while a line is in use.
const std::vector<CommandRule>& Commands() {
  static const std::vector<CommandRule> commands = {
      {"pack",
       3,
       "a description, a stub and an output file",
       {{"--strict", nullptr, false, false}, {"--no-warn", nullptr, true, true}}},
      {"dump",
       1,
       "an uninstaller copy",
       {{"--json", nullptr, false, false}, {"--no-warn", nullptr, true, true}}},
      {"describe",
       0,
       "no files (its options name them)",
       {{"--tree", nullptr, true, true},
        {"--to", nullptr, true, true},
        {"--reg", nullptr, true, true},
        {"--owned", nullptr, true, true},
        {"--existing", nullptr, true, true},
        {"--shared", nullptr, true, true},
        {"--shared-com", nullptr, true, true},
        {"--backup", nullptr, true, true},
        {"--name", nullptr, true, false},
        {"--code-page", nullptr, true, false},
        {"--interface", nullptr, true, false},
        {"--standard-interface", nullptr, false, false},
        {"--schema", nullptr, true, false},
        {"--output", "-o", true, false},
        {"--strict", nullptr, false, false},
        {"--no-warn", nullptr, true, true}}},
  };
  return commands;
}

bool CommandLine::Has(const std::string& name) const {
  for (const auto& option : options) {
    if (option.first == name) return true;
  }
  return false;
}

// Gives the first value of a repeated option; the others are found by walking `options`. An option
// without a value also gives "", so presence is a question for Has.
std::string CommandLine::Value(const std::string& name) const {
  for (const auto& option : options) {
    if (option.first == name) return option.second;
  }
  return "";
}

bool ReadCommandLine(const std::vector<std::string>& args, CommandLine& line, std::string& error) {
  line = CommandLine();
  // The first fault is kept while the rest is read: --help or --version after it still
  // answers, unless the command itself is unknown.
  std::string fault;
  bool unknownCommand = false;
  // Keeps the first fault only. The command's name goes in front if it has been read by then, so
  // the same mistake before the command has no such prefix.
  const auto note = [&](const std::string& what) {
    if (fault.empty()) fault = (line.command ? std::string(line.command->name) + ": " : "") + what;
  };
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    // A lone "-" and an empty argument are too short to be options and count as a command or a
    // file, as does everything after "--".
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      if (line.command) {
        line.operands.push_back(arg);
        continue;
      }
      for (const CommandRule& command : Commands()) {
        if (arg == command.name) line.command = &command;
      }
      if (!line.command) {
        if (fault.empty()) fault = arg + " is not a command (" + CommandNames() + ")";
        // Without a command neither its options nor its files can be told apart, so reading ends
        // here, and a --help given earlier does not hide the error.
        unknownCommand = true;
        break;
      }
      continue;
    }
    std::string name = arg, value;
    bool inlineValue = false;
    // Only long options split, and at the first "=": "--tree=a=b" has the value "a=b", while
    // "-o=x" is looked up whole and not found.
    const size_t equals = arg.find('=');
    if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
      inlineValue = true;
    }
    const OptionRule* rule =
        FindOption(std::begin(kEveryCommand), std::end(kEveryCommand), name);
    const bool everyCommand = rule != nullptr;
    if (!rule && line.command) {
      const std::vector<OptionRule>& own = line.command->options;
      rule = FindOption(own.data(), own.data() + own.size(), name);
    }
    if (!rule) {
      note(line.command ? name + " is not an option of " + line.command->name
                        : name + " is no option before a command: name the command (" +
                              CommandNames() + ") first");
      continue;
    }
    if (rule->takesValue && !inlineValue) {
      if (i + 1 >= args.size()) {
        note(name + " needs a value");
        continue;
      }
      // The next argument is the value whatever it looks like, so "--output --strict" names an
      // output called "--strict".
      value = args[++i];
    } else if (!rule->takesValue && inlineValue) {
      note(name + " takes no value");
      continue;
    }
    // These set fields and are not added to `options`, so they may be repeated; of --quiet and
    // --verbose the last one wins.
    if (everyCommand) {
      const std::string longName = rule->name;
      if (longName == "--help") line.help = true;
      if (longName == "--version") line.version = true;
      if (longName == "--quiet") line.verbosity = Verbosity::Quiet;
      if (longName == "--verbose") line.verbosity = Verbosity::Verbose;
      continue;
    }
    if (!rule->repeatable && line.Has(rule->name)) {
      note(std::string(rule->name) + " is given twice");
      continue;
    }
    line.options.push_back({rule->name, value});
  }
  // Returns true even when no command was given, so a caller must look at help and version before
  // it uses line.command.
  if ((line.help || line.version) && !unknownCommand) return true;
  if (fault.empty() && !line.command) fault = "no command given (" + CommandNames() + ")";
  // The command is not null here, as its absence has just become a fault. A pack with two files
  // gives "pack: takes a description, a stub and an output file, not 2 files".
  if (fault.empty() && line.operands.size() != line.command->operands) {
    note("takes " + std::string(line.command->operandNames) + ", not " +
         std::to_string(line.operands.size()) +
         (line.operands.size() == 1 ? " file" : " files"));
  }
  error = fault;
  return fault.empty();
}
