#include "uninstaller_window.h"

HWND CreateUninstallerWindow(const ByteString&, const ByteString&, HINSTANCE) { return nullptr; }
