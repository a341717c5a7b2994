// The tool's entry: its arguments as UTF-8 text, and a run that ends in an exit code and a
// message whatever happens inside it.
#pragma once

#include <string>
#include <vector>

// The arguments after the program's name, as UTF-8. On Windows they are read from the wide
// command line, so that any character reaches the tool whatever the system's ANSI code page;
// elsewhere they are the bytes given, which must be UTF-8. False, with `error` saying which
// argument is not text and why, when one cannot be carried.
bool CommandLineArguments(int argc, char** argv, std::vector<std::string>& args,
                          std::string& error);

// Runs the tool on its arguments: 2 after a message when an argument cannot be carried, and 1
// after a message for anything that goes wrong inside the run (an exception of the standard
// library or of the JSON library, memory running out), instead of ending without one.
int RunTool(int argc, char** argv, int (*run)(const std::vector<std::string>& args));
