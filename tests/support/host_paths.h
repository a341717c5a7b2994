// Paths of build outputs as a Windows program under Wine sees them.
#pragma once

#include <string>

// Wine maps the Linux root as drive Z:, so /a/b.exe is Z:\a\b.exe.
std::string HostPath(const std::string& unixPath);

// The built programs that tests start.
std::string UninstallerPath();
std::string ProbePath();
