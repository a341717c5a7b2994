// The uninstaller's own window: a template window that gives a few control ids their meaning.
// 54 opens the Details dialog, 55 ends the run after offering a restart, 57 receives the
// application's name, and the step markers 61 to 65 and the texts 71 and 72 start hidden until
// the driver shows them.
#pragma once

#include <windows.h>

#include "foundation/byte_string.h"
#include "window/dialog_template.h"

const int kDetailsButton = 54;
const int kFinishButton = 55;
const int kApplicationNameText = 57;
const int kFinishedText = 71;
const int kDetailsText = 72;

class UninstallerWindow : public DialogTemplate {
public:
  bool OnClose(WPARAM wParam, LPARAM lParam) override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  bool OnInitDialog(HWND window, WPARAM wParam, LPARAM lParam) override;
};

// Reads the images, then creates and shows the window from the template. The window object
// lives until the process ends. Null when no window could be made: the run then goes on
// without one, and at its end offers the restart in a box of its own.
HWND CreateUninstallerWindow(const ByteString& templateBlock, const ByteString& imagesBlock,
                             HINSTANCE instance);
