// The texts of a run that the driver, the passes and the window all use.
#pragma once

#include <windows.h>

#include "foundation/byte_string.h"

// Title of the window and of every message box: "Velmar Uninstaller" until the block is read,
// then message 0 with the application name.
extern ByteString Caption;
// A message box with the caption; its answer, as MessageBoxA's.
int ShowMessage(HWND owner, const char* text, UINT style);
// The block's name line, NUL separators kept; its text up to the first NUL is the
// application name.
extern ByteString NameLine;
// The error shown when the uninstallation information is damaged, before anything is removed.
extern const char kCorruptInformation[];
