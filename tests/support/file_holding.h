// Files held open by another program, for the refusals that only a file in use brings about.
#pragma once

#include <windows.h>

#include <string>

#include "support/robot.h"

// Starts file_holder on the path for the given time, with its sharing word ("": no sharing,
// "read", "read-delete" or "all"; see tests/tools/file_holder.cpp), and waits until it holds
// the file, which it shows by "<path>.held"; false when it did not start or did not hold the
// file within five seconds. The marker stays: a test that checks the folder removes it.
bool HoldOpen(Program& holder, const std::string& path, DWORD milliseconds,
              const std::string& sharing = "");
