#include "help_text.h"

#include "block/warnings.h"

#ifndef VELMAR_PACK_VERSION
#define VELMAR_PACK_VERSION "0"
#endif

namespace {

struct CommandText {
  const char* name;
  const char* usage;    // after "velmar-pack "
  const char* summary;  // what it does, lines indented to the help's second column
  const char* options;  // its own options, one per line as --help shows them
};

const CommandText kCommands[] = {
    {"pack", "pack [--strict] DESCRIPTION STUB OUTPUT",
     "writes OUTPUT: the uninstaller as built (STUB) with the uninstallation information that "
     "the JSON file DESCRIPTION describes appended to it, written beside OUTPUT and renamed "
     "into place, so that a failed run leaves no part of it; sign OUTPUT afterwards (a signed "
     "stub's signature is taken off, since it does not cover the block)",
     "      --strict        warnings about the description are errors; nothing is written\n"
     "      --no-warn ID[,ID]...\n"
     "                      turns off the warnings of these ids (see \"Warnings\" below)\n"},
    {"dump", "dump [--json] COPY",
     "prints the information of an uninstaller copy as the uninstaller reads it, with notes "
     "on what this packer would not have written and its warnings; a damaged block as far as "
     "it reads, then the damage (exit status 1)",
     "      --json          prints the description that pack turns back into the same copy\n"
     "      --no-warn ID[,ID]...\n"
     "                      leaves the warnings of these ids out of the dump\n"},
    {"describe", "describe [OPTION]... [-o DESCRIPTION]",
     "writes the description of an installation from what it put on the system: staged "
     "folders and the paths they are installed to, registry files as the registry editor "
     "exports them, shared files and backups; read back as pack reads it before it is "
     "written, so that pack's errors end the run, with its warnings and describe's notes on "
     "standard error, each with where the item came from",
     "  -o, --output FILE   the description's file, whose folder must exist (standard output\n"
     "                      without it)\n"
     "      --tree FOLDER --to PATH\n"
     "                      a staged folder and the full path it is installed to\n"
     "      --reg FILE      registry entries as the registry editor exports them\n"
     "      --owned KEY     a key the installation owns: removed with its subtree\n"
     "      --existing KEY  a key that was there before: its values go, it stays\n"
     "      --shared PATH   a shared file\n"
     "      --shared-com PATH\n"
     "                      a shared file that is a COM server\n"
     "      --backup COPY=TARGET[=FILE]\n"
     "                      a backup; the target as installed is FILE, or found in a staged\n"
     "                      folder\n"
     "      --name TEXT     the application's name (the install folder's name without it)\n"
     "      --code-page NUMBER\n"
     "                      the installation's code page, or latin1 (1252 without it)\n"
     "      --interface FILE\n"
     "                      a JSON object with the fields of \"interface\"\n"
     "      --standard-interface\n"
     "                      in place of --interface: every message in English and a plain\n"
     "                      window with the steps and the finish and Details buttons\n"
     "      --schema URI    written as \"$schema\", so that an editor finds the schema\n"
     "      --strict        warnings are errors; nothing is written\n"
     "      --no-warn ID[,ID]...\n"
     "                      turns off the warnings of these ids\n"
     "\n"
     "--tree with its --to, --reg, --owned, --existing, --shared, --shared-com and --backup\n"
     "may be given more than once.\n"},
};

const char* const kIntroduction =
    "Writes the uninstallation information block onto a copy of the uninstaller (pack), prints\n"
    "the block of an uninstaller copy (dump), and writes the description of an installation\n"
    "from what it put on the system (describe).\n";

const char* const kEveryCommand =
    "Options of every command:\n"
    "  -h, --help          shows the help on standard output: after a command, its own\n"
    "      --version       shows the version on standard output\n"
    "  -q, --quiet         prints errors only: no warnings, notes or summary\n"
    "  -v, --verbose       describe also prints a summary of the description on standard\n"
    "                      error, in dump's form\n"
    "  --                  ends the options: every argument after it is a file\n"
    "Options may stand anywhere after the command, and a long option's value may follow an\n"
    "equals sign (--name=App). A file named - is standard input (DESCRIPTION, STUB, COPY, one\n"
    "--reg or --interface; one of them in a run) or standard output (OUTPUT, -o).\n";

const char* const kExitStatus =
    "Exit status:\n"
    "  0  the command did what it was asked\n"
    "  1  a failure: a file that cannot be read or written, a description or a copy that is\n"
    "     wrong, warnings under --strict\n"
    "  2  a wrong command line: an unknown command or option, a missing or wrong value, the\n"
    "     wrong number of files\n";

// The ids that --no-warn and a description's "noWarn" take, with what each warns about.
std::string WarningsText();

const size_t kWidth = 92;    // the help's lines, at most
const size_t kColumn = 22;   // where the texts of options and commands start

// The text in lines of at most kWidth characters, each but the first indented by `indent`;
// the first goes on from `first` characters already on its line.
std::string Wrapped(const std::string& text, size_t first, size_t indent) {
  std::string lines;
  size_t column = first;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    if (column > first && column + 1 + word.size() > kWidth) {
      lines += "\n" + std::string(indent, ' ');
      column = indent;
    } else if (column > first) {
      lines += ' ';
      ++column;
    }
    lines += word;
    column += word.size();
    at = end + 1;
  }
  return lines + "\n";
}

std::string WarningsText() {
  std::string text = "Warnings, by the ids that --no-warn and a description's \"noWarn\" take:\n";
  for (size_t i = 0; i < kWarningIdCount; ++i) {
    const std::string id = kWarningIds[i].id;
    text += "  " + id + (id.size() + 3 < kColumn ? std::string(kColumn - 2 - id.size(), ' ')
                                                 : "\n" + std::string(kColumn, ' ')) +
            Wrapped(kWarningIds[i].about, kColumn, kColumn);
  }
  return text;
}

const CommandText* FindCommand(const std::string& name) {
  for (const CommandText& command : kCommands) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

}  // namespace

std::string ToolHelp() {
  std::string text = "Usage: velmar-pack " + std::string(kCommands[0].usage) + "\n";
  for (size_t i = 1; i < sizeof kCommands / sizeof kCommands[0]; ++i) {
    text += "  or:  velmar-pack " + std::string(kCommands[i].usage) + "\n";
  }
  text += "  or:  velmar-pack COMMAND --help\n";
  text += kIntroduction;
  text += "\nCommands:\n";
  for (const CommandText& command : kCommands) {
    const std::string name = command.name;
    text += "  " + name + std::string(kColumn - 2 - name.size(), ' ') +
            Wrapped(command.summary, kColumn, kColumn);
  }
  for (const CommandText& command : kCommands) {
    text += "\nOptions of " + std::string(command.name) + ":\n" + command.options;
  }
  return text + "\n" + kEveryCommand + "\n" + WarningsText() + "\n" + kExitStatus;
}

std::string CommandHelp(const std::string& name) {
  const CommandText* command = FindCommand(name);
  if (!command) return ToolHelp();
  // The summary as a sentence of its own.
  std::string summary = command->summary;
  summary[0] = static_cast<char>(summary[0] - 'a' + 'A');
  return "Usage: velmar-pack " + std::string(command->usage) + "\n" +
         Wrapped(summary + ".", 0, 0) + "\nOptions:\n" + command->options + "\n" + kEveryCommand +
         "\n" + WarningsText() + "\n" + kExitStatus;
}

std::string UsageHint(const std::string& name) {
  const CommandText* command = FindCommand(name);
  if (!command) {
    std::string text;
    for (const CommandText& each : kCommands) {
      text += (text.empty() ? "Usage: velmar-pack " : "  or:  velmar-pack ") +
              std::string(each.usage) + "\n";
    }
    return text + "Try 'velmar-pack --help' for more information.\n";
  }
  return "Usage: velmar-pack " + std::string(command->usage) + "\nTry 'velmar-pack " +
         command->name + " --help' for more information.\n";
}

std::string VersionText() {
  return "velmar-pack " VELMAR_PACK_VERSION "\n";
}
