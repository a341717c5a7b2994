// The uninstaller's own window: a template window that gives the control ids of
// info/window_controls.h their meaning. The Details button opens the Details dialog, the
// Finish button ends the run after offering a restart, the application name text receives the
// application's name, and the step markers and the end texts start hidden until the passes and
// the driver show them.
#pragma once

#include <windows.h>

#include "foundation/byte_string.h"
#include "info/window_controls.h"
#include "window/dialog_template.h"

class UninstallerWindow : public DialogTemplate {
public:
  bool OnClose(WPARAM wParam, LPARAM lParam) override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  bool OnInitDialog(HWND window, WPARAM wParam, LPARAM lParam) override;
};

// Set by the driver once the window shows its finished state. Until then closing the window or
// pressing its finish button ends nothing: EndRequested is set, the passes go on, and the
// driver ends the run at the finish as if the finished window were closed then.
extern bool FinishReached;
extern bool EndRequested;

// Reads the images, then creates and shows the window from the template. The window object
// lives until the process ends. Null when no window could be made: the run then goes on
// without one, and at its end offers the restart in a box of its own.
HWND CreateUninstallerWindow(const ByteString& templateBlock, const ByteString& imagesBlock,
                             HINSTANCE instance);
