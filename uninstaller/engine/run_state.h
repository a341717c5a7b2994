// The state of one uninstallation run, held by the driver and handed to the removal passes.
#pragma once

#include <windows.h>

#include "foundation/byte_string.h"
#include "info/uninstall_info.h"

struct RunState {
  HINSTANCE instance;
  bool silent;        // "/SILENT", or a block without an interface bundle
  bool noRemoveSelf;  // "/NOREMOVE": the own file is not scheduled for deletion at restart
  bool preview;       // "/PREVIEW": the changes are only recorded (preview_changes.h)
  ByteString ownPath; // changes when the uninstaller moves itself out of the way
  ByteString block;   // the unwrapped block; the bundle is taken off its front
  ByteString bundle;
  UninstallSections sections;
  NameLineParts names;  // the parts of the block's name line
  HWND window;        // null in silent runs; not owned (lives until the process ends)
};
