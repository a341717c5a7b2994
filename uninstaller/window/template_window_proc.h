// The window procedure of template windows: control colours, hyperlinks, and the messages that
// reach DialogTemplate's virtual handlers.
#pragma once

#include <windows.h>

#include "window/dialog_template.h"

// The hover colour of hyperlinks: pure red.
const COLORREF kHoverColour = 0x000000FF;

// Serves CurrentWindow, whichever window the message is addressed to.
LRESULT CALLBACK TemplateWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The first of CurrentWindow's controls with this window, or null.
ControlTemplate* FindControlByHandle(HWND control);
// Gives every control of CurrentWindow whose text colour has changed its normal colour back.
void RestoreTextColours();

// How a clicked hyperlink is opened: ShellExecuteA, unless a test stands in for the shell.
extern HINSTANCE(WINAPI* ShellOpen)(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                                    LPCSTR directory, INT showCommand);
