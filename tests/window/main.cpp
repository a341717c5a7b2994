#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstring>

#include "window/dialog_template.h"

int main(int argc, char** argv) {
  // Started by the resolution test: report the scale that a window object takes from the
  // screen.
  if (argc == 2 && std::strcmp(argv[1], "--report-dpi-scale") == 0) {
    DialogTemplate window;
    return DpiScale;
  }
  // The uninstaller initialises the common controls at start-up too.
  InitCommonControls();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
