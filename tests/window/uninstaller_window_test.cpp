// The uninstaller's window in this process: what its init, command and close handlers do with
// the fixed control ids, on a real window made from a template.
#include "engine/uninstaller_window.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/run_texts.h"
#include "engine/removal_state.h"
#include "support/robot.h"
#include "window/template_block.h"
#include "window_test_support.h"

namespace {

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

// Adds the controls with fixed ids to a plain window: 57 carries the text under test, the 60s and
// 70s are markers to be hidden, and 54 and 55 are the buttons. Both buttons start disabled, so one
// found enabled later was enabled by the window's code.
WindowTemplate WindowWithNameText(const std::string& nameText) {
  WindowTemplate stored = PlainWindow();
  stored.controls.push_back(MakeControl(kStaticControl, 57, nameText));
  for (uint32_t id : {61u, 62u, 63u, 64u, 65u, 71u, 72u}) {
    stored.controls.push_back(MakeControl(kStaticControl, id, "marker " + std::to_string(id)));
  }
  stored.controls.push_back(
      MakeControl(kButtonControl, 54, "&Details...", WS_CHILD | WS_VISIBLE | WS_DISABLED));
  stored.controls.push_back(
      MakeControl(kButtonControl, 55, "&Finish", WS_CHILD | WS_VISIBLE | WS_DISABLED));
  return stored;
}

// The value of the quit message waiting in this thread's queue, or -1 when there is none.
long long TakeQuitMessage() {
  MSG message;
  // Looks only for WM_QUIT and does not wait. PM_REMOVE matters: a quit message left in the queue
  // would be taken for the result of the next step.
  if (!PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return -1;
  return static_cast<long long>(message.wParam);
}

class UninstallerWindowTest : public testing::Test {
protected:
  void SetUp() override {
    NameLine.AssignBytes("Example Editor\0" "1\0cmd", 20);
    RestartNeeded = false;
    FinishReached = true;
    EndRequested = false;
  }
  void TearDown() override {
    NameLine.Assign("");
    TakeQuitMessage();
  }
  EngineDefaults defaults_;
};

// Only the first %s is replaced, by the name up to its first NUL; a second %s stays as it is.
TEST_F(UninstallerWindowTest, InitHidesTheMarkersAndFillsInTheName) {
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"Thank you for using %s", "Thank you for using Example Editor"},
      {"%s and %s", "Example Editor and %s"},
      {"No name here", "No name here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    UninstallerWindow window;
    ASSERT_EQ(window.CreateAndShow(TemplateBlock(WindowWithNameText(c.text)), nullptr, Instance()),
              1);
    EXPECT_EQ(WindowText(GetDlgItem(window.window, 57)), c.shown);
    for (int id : {61, 62, 63, 64, 65, 71, 72}) {
      EXPECT_FALSE(IsWindowVisible(GetDlgItem(window.window, id))) << id;
    }
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(window.window, 54)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window.window, 55))) << "enabled only at the finish";
  }
}

TEST_F(UninstallerWindowTest, TemplateWithoutTheFixedControlsIsFine) {
  UninstallerWindow window;
  // Creation must succeed and show the window even when init finds no control to hide or fill in.
  ASSERT_EQ(window.CreateAndShow(TemplateBlock(PlainWindow()), nullptr, Instance()), 1);
  EXPECT_TRUE(IsWindowVisible(window.window));
}

TEST_F(UninstallerWindowTest, FinishAndCloseEndTheRunWithOne) {
  UninstallerWindow window;
  ASSERT_EQ(window.CreateAndShow(TemplateBlock(WindowWithNameText("%s")), nullptr, Instance()), 1);
  const HWND finish = GetDlgItem(window.window, 55);

  // A notification (here: the button got the focus) is no command.
  SendMessageA(window.window, WM_COMMAND, MAKEWPARAM(55, BN_SETFOCUS),
               reinterpret_cast<LPARAM>(finish));
  EXPECT_EQ(TakeQuitMessage(), -1);
  SendMessageA(window.window, WM_COMMAND, MAKEWPARAM(54, BN_SETFOCUS),
               reinterpret_cast<LPARAM>(GetDlgItem(window.window, 54)));
  EXPECT_EQ(WaitForWindow(GetCurrentProcessId(), "#32770", 200), nullptr) << "no Details dialog";

  // No restart needed: no question, straight to the quit message.
  SendMessageA(window.window, WM_COMMAND, MAKEWPARAM(55, BN_CLICKED),
               reinterpret_cast<LPARAM>(finish));
  EXPECT_EQ(TakeQuitMessage(), 1);

  SendMessageA(window.window, WM_CLOSE, 0, 0);
  EXPECT_EQ(TakeQuitMessage(), 1);
  EXPECT_TRUE(IsWindow(window.window)) << "closing leaves the window to the end of the process";
  EXPECT_FALSE(EndRequested);
}

TEST_F(UninstallerWindowTest, BeforeTheFinishClosingOnlyAsksForTheEnd) {
  UninstallerWindow window;
  ASSERT_EQ(window.CreateAndShow(TemplateBlock(WindowWithNameText("%s")), nullptr, Instance()), 1);
  FinishReached = false;
  SendMessageA(window.window, WM_CLOSE, 0, 0);
  SendMessageA(window.window, WM_COMMAND, MAKEWPARAM(55, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(window.window, 55)));
  EXPECT_EQ(TakeQuitMessage(), -1);
  EXPECT_TRUE(EndRequested);
}

}  // namespace
