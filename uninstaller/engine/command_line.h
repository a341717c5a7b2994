// The options of the uninstaller's command line.
#pragma once

#include "foundation/byte_string.h"

struct CommandLineOptions {
  bool silent;        // "/SILENT"
  bool noRemoveSelf;  // "/NOREMOVE"
  bool preview;       // "/PREVIEW": a silent run that changes nothing and logs what it would do
  ByteString logPath; // "/LOG=path"; empty without the option
};

// The options' names, each after a blank as the log's first line lists them; the command line
// is searched for the names without it (kSilentOption + 1).
extern const char kSilentOption[];
extern const char kNoRemoveOption[];
extern const char kPreviewOption[];

// Reads the options from the command line as typed (the program's name first), in any letter
// case. "/SILENT" and "/NOREMOVE" are looked for anywhere in it, the program's name included, as
// callers have always relied on; "/PREVIEW" and "/LOG=" only in the arguments after the name.
// None is looked for inside the log option, whose path is only a path: "/LOG=C:\/SILENT.txt"
// does not make the run silent.
void ReadCommandLine(const char* typed, CommandLineOptions& options);
