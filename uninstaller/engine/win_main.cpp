/*
 * Hands the program's instance to RunUninstallation and exits with its result.
 */
#include <windows.h>

#include "engine/driver.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return RunUninstallation(instance); }
