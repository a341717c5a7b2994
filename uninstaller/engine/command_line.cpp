#include "command_line.h"

const char kSilentOption[] = " /SILENT";
const char kNoRemoveOption[] = " /NOREMOVE";
const char kPreviewOption[] = " /PREVIEW";
const char kLogOption[] = " /LOG=";

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Whether the option's name stands in the command line from start on, in any letter case, as in
// the command line upper-cased.
bool HasOption(const ByteString& commandLine, const char* option, uint32_t start) {
  return commandLine.FindText(option + 1, start, false) >= 0;
}

}  // namespace

uint32_t ArgumentsStart(const char* commandLine) {
  uint32_t at = 0;
  if (commandLine[0] == '"') {
    for (at = 1; commandLine[at] && commandLine[at] != '"'; ++at) {
    }
    if (commandLine[at] == '"') ++at;
  } else {
    while (commandLine[at] && !IsBlank(commandLine[at])) ++at;
  }
  return at;
}

bool FindLogOption(const char* typed, const ByteString& commandLine, uint32_t argumentsStart,
                   ByteString& path, uint32_t& logStart, uint32_t& logEnd) {
  const int32_t found = commandLine.FindText(kLogOption + 1, argumentsStart, false);
  if (found < 0) return false;
  uint32_t begin = static_cast<uint32_t>(found) + 5;
  uint32_t end = begin;
  if (typed[begin] == '"') {
    ++begin;
    end = begin;
    while (typed[end] && typed[end] != '"') ++end;
    logEnd = typed[end] == '"' ? end + 1 : end;
  } else {
    while (typed[end] && !IsBlank(typed[end])) ++end;
    logEnd = end;
  }
  logStart = static_cast<uint32_t>(found);
  path.AssignBytes(typed + begin, end - begin);
  return end > begin;
}

void ReadCommandLine(const char* typed, CommandLineOptions& options) {
  ByteString commandLine(typed);
  const uint32_t argumentsStart = ArgumentsStart(typed);
  uint32_t logStart = 0;
  uint32_t logEnd = 0;
  if (FindLogOption(typed, commandLine, argumentsStart, options.logPath, logStart, logEnd)) {
    commandLine.Erase(logStart, logEnd - logStart);
  }
  options.silent = HasOption(commandLine, kSilentOption, 0);
  options.noRemoveSelf = HasOption(commandLine, kNoRemoveOption, 0);
  // A preview is asked for in the arguments only: a copy that lies in a folder such as
  // "C:/Previews/" is no preview.
  options.preview = HasOption(commandLine, kPreviewOption, argumentsStart);
}
