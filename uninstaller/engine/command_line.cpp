#include "command_line.h"

#include "engine/run_log.h"

void ReadCommandLine(const char* typed, CommandLineOptions& options) {
  ByteString commandLine(typed);
  uint32_t logStart = 0;
  uint32_t logEnd = 0;
  if (FindLogOption(typed, options.logPath, logStart, logEnd)) {
    commandLine.Erase(logStart, logEnd - logStart);
  }
  commandLine.ToUpper();
  options.silent = commandLine.FindText("/SILENT", 0, true) >= 0;
  options.noRemoveSelf = commandLine.FindText("/NOREMOVE", 0, true) >= 0;
  // A preview is asked for in the arguments only: a copy that lies in a folder such as
  // "C:/Previews/" is no preview.
  options.preview = commandLine.FindText("/PREVIEW", ArgumentsStart(typed), true) >= 0;
}
