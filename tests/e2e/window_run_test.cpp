// Whole interactive runs of the real uninstaller with a window made from a template, driven by
// the robot: the markers as the passes complete, the finished state, the Details dialog, and
// the restart question.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/host_paths.h"
#include "support/registry_state.h"
#include "support/robot.h"
#include "support/scratch_dir.h"
#include "support/uninstaller_copies.h"
#include "template_block.h"
#include "uninstall_block.h"

namespace {

TemplateControl Control(int32_t type, uint32_t id, const std::string& text, int32_t y,
                        uint32_t style = WS_CHILD | WS_VISIBLE) {
  TemplateControl control;
  control.type = type;
  control.id = id;
  control.text = text;
  control.style = style;
  control.x = 10;
  control.y = y;
  control.width = type == 2 ? 90 : 300;
  control.height = type == 2 ? 24 : 18;
  control.textColour = 0x01000000;        // the window text colour
  control.backgroundColour = 0x03000000;  // on the button face
  return control;
}

// The uninstaller's window as a designer would lay it out: the name text, five step markers,
// the two finish texts, and the Details and finish buttons, both disabled while the run works.
std::string UninstallerTemplate() {
  WindowTemplate window;
  window.style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_POPUP;
  window.placement = 4;
  window.width = 420;
  window.height = 320;
  window.faceName = "Tahoma";
  window.caption = "from the template";
  window.controls.push_back(Control(1, 57, "Removing %s from this computer.", 10));
  for (uint32_t id = 61; id <= 65; ++id) {
    window.controls.push_back(Control(1, id, "step " + std::to_string(id - 60) + " done",
                                      40 + 20 * static_cast<int32_t>(id - 61)));
  }
  window.controls.push_back(Control(1, 71, "The uninstallation is complete.", 150));
  window.controls.push_back(Control(1, 72, "Some items could not be removed.", 170));
  window.controls.push_back(
      Control(2, 54, "&Details...", 240, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED));
  TemplateControl finish =
      Control(2, 55, "&Finish", 240, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED);
  finish.x = 300;
  window.controls.push_back(finish);
  return BuildTemplateBlock(window);
}

bool Visible(HWND window, int id) { return IsWindowVisible(GetDlgItem(window, id)) != FALSE; }
bool Enabled(HWND window, int id) { return IsWindowEnabled(GetDlgItem(window, id)) != FALSE; }

HWND FocusOf(HWND window) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
  return info.hwndFocus;
}

class WindowRun : public testing::Test {
protected:
  void TearDown() override {
    for (const std::string& path : scheduled_) ForgetPendingDeletions(path);
    // The uninstaller's own copies, moved to the temporary folder and scheduled there.
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    ForgetPendingDeletions(std::string(temp) + "uni");
  }

  Installation WindowInstallation(const std::string& name) {
    Installation installation = TestInstallation(name);
    installation.messages.push_back({5, "Files not removed:"});
    installation.messages.push_back({6, "Folders not removed:"});
    installation.messages.push_back({8, "Restart Windows now?"});
    installation.templateBlock = UninstallerTemplate();
    return installation;
  }

  // Starts the copy, answers the confirmation, and waits for its window to be finished.
  HWND StartAndWaitForTheFinish(Program& program, const std::string& copy,
                                const std::string& caption, const std::string& options = "") {
    if (!StartConfirmed(program, Quoted(copy) + options)) return nullptr;
    HWND window = WaitForWindow(program.Id(), "VLDialogTemplate", kRunTimeout);
    if (!window) return nullptr;
    EXPECT_EQ(WindowText(window), caption);
    // The finish enables 55, shows 71, gives 55 the focus, then enables 54 and shows 72 when
    // something stayed: once 55 has the focus, only that last step may still be under way.
    const HWND finish = GetDlgItem(window, 55);
    for (int i = 0; i < 500 && !(Enabled(window, 55) && FocusOf(window) == finish); ++i) Sleep(20);
    Sleep(200);
    return Enabled(window, 55) ? window : nullptr;
  }

  ScratchDir dir_{"window_run"};
  std::vector<std::string> scheduled_;
};

TEST_F(WindowRun, CleanRunFinishesWithoutDetailsAndEndsWithOne) {
  Installation installation = WindowInstallation("Clean Window App");
  // The uninstaller itself may be listed among the files: it only moves out of the way, and
  // that is no failure and asks for no restart.
  installation.files = {dir_.Write("app\\program.exe", "x"), dir_.Path("uninstall.exe")};
  installation.directories = {dir_.Path("app")};
  const std::string copy = dir_.Write("uninstall.exe", BuildUninstallerCopy(
                                                          ReadWholeFile(UninstallerPath()), installation));
  Program program;
  HWND window = StartAndWaitForTheFinish(program, copy, installation.applicationName + " Uninstall");
  ASSERT_NE(window, nullptr);

  EXPECT_EQ(WindowText(GetDlgItem(window, 57)),
            "Removing " + installation.applicationName + " from this computer.");
  for (int id : {61, 62, 63, 64, 65, 71}) EXPECT_TRUE(Visible(window, id)) << id;
  EXPECT_FALSE(Visible(window, 72));
  EXPECT_FALSE(Enabled(window, 54));
  EXPECT_TRUE(GetWindowLongA(GetDlgItem(window, 55), GWL_STYLE) & BS_DEFPUSHBUTTON);
  EXPECT_EQ(FocusOf(window), GetDlgItem(window, 55));

  PressButton(window, 55);
  DWORD exitCode = 99;
  ASSERT_TRUE(program.Wait(kRunTimeout, exitCode)) << "a question held the run";
  EXPECT_EQ(exitCode, 1u);
  EXPECT_FALSE(PathExists(dir_.Path("app")));
}

TEST_F(WindowRun, FailuresOfferDetailsAndClosingAsksForTheRestartOnce) {
  Installation installation = WindowInstallation("Failing Window App");
  const std::string held = dir_.Write("app\\held.dll", "x");
  installation.files = {held};
  installation.directories = {dir_.Path("app")};
  const std::string copy = dir_.Write("uninstall.exe", BuildUninstallerCopy(
                                                          ReadWholeFile(UninstallerPath()), installation));
  scheduled_.push_back(held);
  Program holder;
  ASSERT_TRUE(holder.Start(Quoted(FileHolderPath()) + " " + Quoted(held) + " 30000"));
  for (int i = 0; i < 200 && !PathExists(held + ".held"); ++i) Sleep(25);

  Program program;
  const std::string log = dir_.Path("run.log");
  HWND window = StartAndWaitForTheFinish(program, copy, installation.applicationName + " Uninstall",
                                         " /LOG=" + log);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(Enabled(window, 54));
  EXPECT_TRUE(Visible(window, 72));

  // Details: the lists under their headings, titled after the button without "&" and "...".
  PressButton(window, 54);
  // The dialog of this run's process: other tests may show a "Details" dialog meanwhile.
  HWND details = WaitForWindow(program.Id(), "#32770", kRunTimeout);
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(WindowText(details), "Details");
  EXPECT_EQ(WindowText(GetDlgItem(details, 1009)),
            "Files not removed:\r\n" + held + "\r\n\r\nFolders not removed:\r\n" +
                dir_.Path("app") + "\r\n");
  EXPECT_EQ(WindowText(GetDlgItem(details, 1)), "&Finish");
  PostMessageA(GetDlgItem(details, 1), WM_KEYDOWN, VK_ESCAPE, 0);
  Sleep(300);
  EXPECT_TRUE(IsWindowVisible(details)) << "Escape leaves the dialog open";
  PressButton(details, 1);
  for (int i = 0; i < 100 && IsWindow(details) && IsWindowVisible(details); ++i) Sleep(20);
  EXPECT_FALSE(IsWindow(details) && IsWindowVisible(details));

  // Closing the window is like pressing 55: the restart question, then the end with 1.
  PostMessageA(window, WM_CLOSE, 0, 0);
  HWND question = WaitForWindow(program.Id(), "#32770", kRunTimeout);
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(WindowText(question), installation.applicationName + " Uninstall");
  EXPECT_EQ(MessageBoxText(question), "Restart Windows now?");
  EXPECT_EQ(ButtonIds(question), (std::vector<int>{IDYES, IDNO}));
  PressButton(question, IDNO);
  DWORD exitCode = 99;
  ASSERT_TRUE(program.Wait(kRunTimeout, exitCode));
  EXPECT_EQ(exitCode, 1u);
  holder.Kill();
  // The log tells what the passes left, although the question has cleared the flag since.
  const std::string logText = ReadWholeFile(log);
  EXPECT_NE(logText.find("restart needed: yes; exit code 1\r\n"), std::string::npos) << logText;
}

}  // namespace
