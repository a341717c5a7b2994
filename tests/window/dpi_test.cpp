/*
 * Checks that the program's window scale follows the screen's dots per inch. Each case writes the
 * LogPixels registry value, starts this test program again with --report-dpi-scale and reads the
 * scale from its exit code. The setting must be in place before that start, and the guard object's
 * scope puts the old one back.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/robot.h"
#include "window/dialog_template.h"

namespace {

const char kDesktopKey[] = "Control Panel\\Desktop";

// Sets the prefix's screen resolution for programs started from now on, and puts the old
// setting back at the end.
class ScreenResolution {
public:
  explicit ScreenResolution(DWORD dotsPerInch) {
    RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &key_, nullptr);
    DWORD size = sizeof old_;
    had_ = RegQueryValueExA(key_, "LogPixels", nullptr, nullptr,
                            reinterpret_cast<BYTE*>(&old_), &size) == ERROR_SUCCESS;
    RegSetValueExA(key_, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dotsPerInch),
                   sizeof dotsPerInch);
  }
  ~ScreenResolution() {
    // A value that was missing before is deleted again, not written back as 0.
    if (had_)
      RegSetValueExA(key_, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_),
                     sizeof old_);
    else
      RegDeleteValueA(key_, "LogPixels");
    RegCloseKey(key_);
  }

private:
  HKEY key_ = nullptr;
  DWORD old_ = 0;
  bool had_ = false;
};

// The exit code is the scale in thousandths: 120 / 96 = 1.25 gives 1250. A start that fails or a
// run over 30 seconds gives 0, which matches neither expected scale.
DWORD ScaleReportedByNewProgram() {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  Program program;
  if (!program.Start("\"" + std::string(self) + "\" --report-dpi-scale")) return 0;
  DWORD exitCode = 0;
  if (!program.Wait(30000, exitCode)) return 0;
  return exitCode;
}

TEST(ScreenResolution, ScaleFollowsTheScreensDotsPerInch) {
  {
    ScreenResolution screen(120);
    EXPECT_EQ(ScaleReportedByNewProgram(), 1250u);
  }
  {
    ScreenResolution screen(96);
    EXPECT_EQ(ScaleReportedByNewProgram(), 1000u);
  }
}

}  // namespace
