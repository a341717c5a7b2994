// The restart question at the end of a run in which files were in use: asked at most once,
// it restarts Windows on Yes so that the files scheduled for deletion go.
#pragma once

#include <windows.h>

// Asks message 8 (owner: the uninstaller's window, or none in a run without one) when
// RestartNeeded is set, and clears the flag first, whatever the answer. On Yes it enables the
// shutdown privilege where the system has one and asks Windows to restart.
void OfferRestart(HWND owner);

// The restart request itself; ExitWindowsEx(EWX_REBOOT, 0) unless a test substitutes it.
typedef BOOL(WINAPI* RestartRequestFunction)(UINT flags, DWORD reason);
extern RestartRequestFunction RestartRequest;
