// The uninstaller's driver: one uninstallation from start-up to exit, on the only thread.
#pragma once

#include <windows.h>

// Exit codes: 0 for every early end, 1 for a complete silent run, the quit message's value
// (1) for a complete interactive run.
int RunUninstallation(HINSTANCE instance);
