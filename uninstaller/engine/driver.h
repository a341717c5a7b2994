// The uninstaller's driver: one uninstallation from start-up to exit, on the only thread.
#pragma once

#include <windows.h>

#include "engine/exit_codes.h"

// One uninstallation: an ExitCode.
int RunUninstallation(HINSTANCE instance);
