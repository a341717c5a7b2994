#include "command_line.h"

#include "engine/run_log.h"

const char kSilentOption[] = " /SILENT";
const char kNoRemoveOption[] = " /NOREMOVE";
const char kPreviewOption[] = " /PREVIEW";

void ReadCommandLine(const char* typed, CommandLineOptions& options) {
  ByteString commandLine(typed);
  uint32_t logStart = 0;
  uint32_t logEnd = 0;
  if (FindLogOption(typed, options.logPath, logStart, logEnd)) {
    commandLine.Erase(logStart, logEnd - logStart);
  }
  // In any letter case, as in the command line upper-cased.
  options.silent = commandLine.FindText(kSilentOption + 1, 0, false) >= 0;
  options.noRemoveSelf = commandLine.FindText(kNoRemoveOption + 1, 0, false) >= 0;
  // A preview is asked for in the arguments only: a copy that lies in a folder such as
  // "C:/Previews/" is no preview.
  options.preview = commandLine.FindText(kPreviewOption + 1, ArgumentsStart(typed), false) >= 0;
}
