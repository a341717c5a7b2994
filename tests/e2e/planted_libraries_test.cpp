// Libraries planted beside the uninstaller under the names of system libraries: the copy often
// runs from a folder that its user can write to (a per-user installation, a download folder),
// and with a manifest that asks administrators to elevate it. Neither the uninstaller nor the
// system libraries it uses may load them, by import or by name, at the start or later in an
// interactive run with a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/windows_version.h"
#include "support/host_paths.h"
#include "support/registry_state.h"
#include "support/robot.h"
#include "support/scratch_dir.h"
#include "support/template_controls.h"
#include "support/uninstaller_copies.h"
#include "support/waiting.h"
#include "block/stored_block.h"
#include "window/template_block.h"

namespace {

// The libraries that the common controls, the shell and the dialogs load by name on some
// system, and those that the uninstaller loads when it needs them. Two that the uninstaller
// also loads from the system directory at its start are not among them: Wine's own user32,
// unlike any of Windows, imports the version library and loads the theme library (uxtheme) as
// it starts, so that Wine, told to prefer planted copies, loads those for its user32 before the
// program's first instruction. The program's own import of the version library is ruled out by
// the check of its import table.
const char* const kPlantedNames[] = {
    "dwmapi", "cryptbase", "userenv", "propsys", "oleacc", "apphelp",
    "clbcatq", "setupapi", "msimg32", "riched20", "riched32",
};

TemplateControl Control(int32_t type, uint32_t id, const std::string& text, int32_t y,
                        uint32_t style = WS_CHILD | WS_VISIBLE) {
  return ControlRecord(type, id, text, style, {10, y, 300, 20},
                       template_format::kWindowTextSentinel, template_format::kButtonFaceSentinel);
}

// A window with a control of each kind that loads a library: a rich edit, a list view, a tree
// view and a hyperlink, beside the finish and Details buttons.
std::string PlantedTemplate() {
  WindowTemplate window = CaptionedWindow("planted", 340, 220);
  window.controls = {
      Control(1, 57, "Removing %s from this computer.", 10),
      Control(6, 80, "Rich text", 35),
      Control(10, 81, "", 60),
      Control(11, 82, "", 85),
      Control(1, 83, "hyperlink:text=\"link\" link=\"http://localhost/\"", 110),
      Control(2, 54, "&Details...", 140, WS_CHILD | WS_VISIBLE | WS_DISABLED),
      Control(2, 55, "&Finish", 170, WS_CHILD | WS_VISIBLE | WS_DISABLED),
  };
  return BuildTemplateBlock(window);
}

TEST(PlantedLibraries, NoneIsLoadedInAnInteractiveRun) {
  ScratchDir dir("planted_libraries");
  Installation installation = TestInstallation("Planted App");
  installation.templateBlock = PlantedTemplate();
  installation.files = {dir.Write("app\\program.exe", "x")};
  installation.directories = {dir.Path("app")};
  const std::string planted = ReadWholeFile(PlantedLibraryPath());
  ASSERT_FALSE(planted.empty());
  std::vector<std::string> plantedPaths;
  for (const char* name : kPlantedNames) {
    plantedPaths.push_back(dir.Write(std::string("folder\\") + name + ".dll", planted));
  }
  // Windows takes a library of such a name from the program's folder before its own; Wine
  // prefers its own unless told otherwise, as it is told here for this copy alone.
  const std::string copy = PackUninstaller(dir, VersionedName("folder\\uninstall.exe"), installation);
  const std::string bytes = ReadWholeFile(copy);
  const ScratchKey overrides(HKEY_CURRENT_USER,
                             WineAppDefaultsKey(copy.substr(copy.rfind('\\') + 1)) + "\\DllOverrides");
  for (const char* name : kPlantedNames) {
    ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, overrides.Path(), name, "native,builtin"));
  }

  // /NOREMOVE: the moved copy stays out of the list of deletions at restart.
  Program program;
  ASSERT_NE(StartConfirmed(program, Quoted(copy) + " /NOREMOVE"), nullptr);
  const HWND window = WaitForWindow(program.Id(), "VLDialogTemplate", kRunTimeout);
  ASSERT_NE(window, nullptr);
  WaitUntil([&] { return IsWindowEnabled(GetDlgItem(window, 55)) != 0; }, 10000);
  EXPECT_EQ(ClassName(GetDlgItem(window, 80)), "RichEdit20A");
  PressButton(window, 55);
  DWORD exitCode = 99;
  ASSERT_TRUE(program.Wait(kRunTimeout, exitCode)) << "the run did not end";
  EXPECT_EQ(exitCode, 1u);
  EXPECT_FALSE(PathExists(dir.Path("app")));
  for (const std::string& path : plantedPaths) EXPECT_FALSE(PathExists(path + ".loaded")) << path;
  DeleteMovedCopy(bytes);
}

}  // namespace
