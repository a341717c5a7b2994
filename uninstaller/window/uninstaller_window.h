// The uninstaller's window, built from the dialog template and images of the interface bundle.
#pragma once

#include <windows.h>

#include "foundation/byte_string.h"

// Creates and shows the window; null when no window could be made. The template engine is not
// built yet, so for now there is never a window and interactive runs go on without one.
HWND CreateUninstallerWindow(const ByteString& templateBlock, const ByteString& imagesBlock,
                             HINSTANCE instance);
