// What --help and --version print. The manual page is made from the same texts.
#pragma once

#include <string>

// The whole help: every command with its options, the options of every command, the exit
// codes.
std::string ToolHelp();

// One command's help; the whole help for a name that is not a command.
std::string CommandHelp(const std::string& command);

// The lines that follow an error in the command line: the command's usage and where the
// help is.
std::string UsageHint(const std::string& command);

// "velmar-pack 1.0.0".
std::string VersionText();
