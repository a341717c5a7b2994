// A window's screenshot: what the screen shows of it, as a PNG file.
#pragma once

#include <windows.h>

#include <string>

// Reads the window's pixels from the screen. That works where no window manager draws frames
// (a virtual display) as well as on a desktop, as long as nothing covers the window.
bool CaptureWindowAsPng(HWND window, const std::string& path);
