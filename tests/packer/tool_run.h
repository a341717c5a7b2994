// The packer's tool run as a separate process, as a user runs it, with what it wrote to standard
// output and standard error.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "test_support.h"

struct ToolRun {
  int exitCode;
  std::string out, err;
};

// The tool is VELMAR_PACK_PATH, which the build gives the packer's tests. The arguments are
// read by the shell, so they may also redirect standard input; with a folder, the tool runs
// in it.
inline ToolRun RunPacker(const std::string& arguments, const std::string& folder = "") {
  ScratchFolder capture;
  const std::string command = (folder.empty() ? "" : "cd '" + folder + "' && ") +
                              "'" VELMAR_PACK_PATH "' " + arguments + " >'" +
                              capture.Path("stdout") + "' 2>'" + capture.Path("stderr") + "'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, capture.Read("stdout"),
          capture.Read("stderr")};
}
