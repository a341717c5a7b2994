// The command line: "/SILENT", "/NOREMOVE", "/PREVIEW" and "/LOG=path" as the driver reads
// them, and the run log that the path names. The input is the command line as typed, up to a
// NUL.
#include "fuzz_support.h"

#include <string>

#include "../win32_stand_in.h"
#include "engine/command_line.h"
#include "engine/run_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FreshRun fresh;
  std::string typed(reinterpret_cast<const char*>(data), size);
  typed = typed.c_str();  // as the system hands it over: up to the NUL

  ByteString path;
  uint32_t logStart = 0, logEnd = 0;
  if (FindLogOption(typed.c_str(), ByteString(typed.c_str()), ArgumentsStart(typed.c_str()), path,
                    logStart, logEnd)) {
    Require(logStart + 5 <= logEnd && logEnd <= typed.size());
    Require(path.Length() != 0 && path.Length() <= logEnd - logStart - 5);
  }

  CommandLineOptions options;
  ReadCommandLine(typed.c_str(), options);
  Require(options.logPath.Equals(path, true));
  if (options.logPath.Length() != 0 && OpenRunLog(options.logPath.CStr())) {
    LogLine("Uninstalling with ", typed.c_str());
    LogItem("Item", options.logPath);
    LogNumber(-2147483647 - 1);
    LogEndLine();
    CloseRunLog();
    std::string log;
    Require(stand_in::GetFile(StringOf(options.logPath).c_str(), log));
  }
  Require(stand_in::OpenFileHandles() == 0);
  return 0;
}
