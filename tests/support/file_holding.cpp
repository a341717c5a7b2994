/*
 * Runs the file holder as a separate process and polls for its marker file.
 */
#include "support/file_holding.h"

#include "support/host_paths.h"
#include "support/scratch_dir.h"
#include "support/waiting.h"

bool HoldOpen(Program& holder, const std::string& path, DWORD milliseconds,
              const std::string& sharing) {
  // Both paths are quoted because they may contain spaces; an empty sharing word adds no argument.
  const std::string commandLine = "\"" + FileHolderPath() + "\" \"" + path + "\" " +
                                  std::to_string(milliseconds) +
                                  (sharing.empty() ? "" : " " + sharing);
  if (!holder.Start(commandLine)) return false;
  return WaitUntil([&] { return PathExists(path + ".held"); }, 5000);
}
