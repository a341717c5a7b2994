// Whole interactive runs of the real uninstaller with a window made from a template, driven by
// the robot: the markers as the passes complete, the finished state, the Details dialog, and
// the restart question.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/windows_version.h"
#include "support/file_holding.h"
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

// At x 10 and the given y: a button 90 x 24, any other control 300 x 18, in the window text
// colour on the button face.
TemplateControl Control(int32_t type, uint32_t id, const std::string& text, int32_t y,
                        uint32_t style = WS_CHILD | WS_VISIBLE) {
  const bool button = type == 2;
  return ControlRecord(type, id, text, style, {10, y, button ? 90 : 300, button ? 24 : 18},
                       template_format::kWindowTextSentinel, template_format::kButtonFaceSentinel);
}

// The uninstaller's window as a designer would lay it out: the name text, five step markers,
// the two finish texts, and the Details and finish buttons, both disabled while the run works;
// then the extra controls.
std::string UninstallerTemplate(const std::vector<TemplateControl>& extra = {}) {
  WindowTemplate window = CaptionedWindow("from the template", 420, 320);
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
  for (const TemplateControl& control : extra) window.controls.push_back(control);
  return BuildTemplateBlock(window);
}

TemplateControl Link(uint32_t id, const std::string& target, int32_t x, int32_t y,
                     uint32_t style = WS_CHILD | WS_VISIBLE) {
  TemplateControl link =
      Control(1, id, "hyperlink:text=\"link " + std::to_string(id) + "\" link=\"" + target + "\"",
              y, style);
  link.x = x;
  link.width = 90;
  return link;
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

  Installation WindowInstallation(const std::string& name,
                                  const std::vector<TemplateControl>& extra = {}) {
    Installation installation = TestInstallation(name);
    installation.messages.push_back({5, "Files not removed:"});
    installation.messages.push_back({6, "Folders not removed:"});
    installation.messages.push_back({8, "Restart Windows now?"});
    installation.templateBlock = UninstallerTemplate(extra);
    return installation;
  }

  // Starts the copy, answers the confirmation, and waits for its window to be finished.
  HWND StartAndWaitForTheFinish(Program& program, const std::string& copy,
                                const std::string& caption, const std::string& options = "") {
    if (!StartConfirmed(program, Quoted(copy) + options)) return nullptr;
    return WaitForFinish(program, caption);
  }

  // Waits for the window of a confirmed run to be finished.
  HWND WaitForFinish(Program& program, const std::string& caption) {
    HWND window = WaitForWindow(program.Id(), "VLDialogTemplate", kRunTimeout);
    if (!window) return nullptr;
    EXPECT_EQ(WindowText(window), caption);
    // The finish enables 55, shows 71, gives 55 the focus, then enables 54 and shows 72 when
    // something stayed: once 55 has the focus, only that last step may still be under way.
    const HWND finish = GetDlgItem(window, 55);
    WaitUntil([&] { return Enabled(window, 55) && FocusOf(window) == finish; }, 10000);
    Sleep(200);
    return Enabled(window, 55) ? window : nullptr;
  }

  // A file of the installation that a holder keeps open, so that the run leaves it for the
  // next restart and asks for one at its end.
  void HoldAFileOfIt(Installation& installation, Program& holder) {
    const std::string held = dir_.Write("app\\held.dll", "x");
    installation.files.push_back(held);
    scheduled_.push_back(held);
    ASSERT_TRUE(HoldOpen(holder, held, 30000));
  }

  // The restart question of the run, checked and answered with No; then the run ends with 1,
  // and its log tells what the passes left, although the question has cleared the flag since.
  // owner: the window that the question must belong to, where the test says.
  void AnswerTheRestartWithNo(Program& program, const Installation& installation,
                              const std::string& log, const HWND* owner = nullptr) {
    HWND question = WaitForMessageBox(program);
    ASSERT_NE(question, nullptr) << "no restart question";
    EXPECT_EQ(MessageBoxText(question), "Restart Windows now?");
    EXPECT_EQ(WindowText(question), installation.applicationName + " Uninstall");
    EXPECT_EQ(ButtonIds(question), (std::vector<int>{IDYES, IDNO}));
    if (owner) {
      EXPECT_EQ(GetWindow(question, GW_OWNER), *owner);
    }
    PressButton(question, IDNO);
    DWORD exitCode = 99;
    ASSERT_TRUE(program.Wait(kRunTimeout, exitCode));
    EXPECT_EQ(exitCode, 1u);
    const std::string logText = ReadWholeFile(log);
    EXPECT_NE(logText.find("restart needed: yes; exit code 1\r\n"), std::string::npos) << logText;
  }

  ScratchDir dir_{"window_run"};
  std::vector<std::string> scheduled_;
};

TEST_F(WindowRun, CleanRunFinishesWithoutDetailsAndEndsWithOne) {
  Installation installation = WindowInstallation("Clean Window App");
  // The uninstaller itself may be listed among the files: it only moves out of the way, and
  // that is no failure and asks for no restart.
  installation.files = {dir_.Write("app\\program.exe", "x"),
                        dir_.Path(VersionedName("uninstall.exe"))};
  installation.directories = {dir_.Path("app")};
  const std::string copy = dir_.Write(VersionedName("uninstall.exe"), BuildUninstallerCopy(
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

TEST_F(WindowRun, RichEditComesFromTheSystemNotFromBesideTheUninstaller) {
  // The uninstaller often runs as a copy in a folder that others can write to.
  Installation installation =
      WindowInstallation("Rich Window App", {Control(6, 80, "Rich text", 200)});
  const std::string planted = ReadWholeFile(PlantedLibraryPath());
  ASSERT_FALSE(planted.empty());
  const std::string richEdit20 = dir_.Write("RichEd20.dll", planted);
  const std::string richEdit32 = dir_.Write("RichEd32.dll", planted);
  // Windows takes a library of that name from the program's folder before its own; Wine
  // prefers its own unless told otherwise, as it is told here for this copy alone.
  const std::string copyName =
      VersionedName("rich-" + std::to_string(GetCurrentProcessId()) + ".exe");
  // Only the overrides go with the test; the program's Version setting stays until the suite
  // ends.
  const ScratchKey overrides(HKEY_CURRENT_USER, WineAppDefaultsKey(copyName) + "\\DllOverrides");
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, overrides.Path(), "riched20",
                                "native,builtin"));
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, overrides.Path(), "riched32",
                                "native,builtin"));
  const std::string copy = dir_.Write(copyName, BuildUninstallerCopy(
                                                    ReadWholeFile(UninstallerPath()), installation));
  Program program;
  ASSERT_NE(StartConfirmed(program, Quoted(copy)), nullptr);
  HWND window = WaitForFinish(program, installation.applicationName + " Uninstall");
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(PathExists(richEdit20 + ".loaded"));
  EXPECT_FALSE(PathExists(richEdit32 + ".loaded"));
  HWND rich = GetDlgItem(window, 80);
  ASSERT_NE(rich, nullptr) << "no rich edit control";
  EXPECT_EQ(ClassName(rich), "RichEdit20A");
  EXPECT_EQ(WindowText(rich), "Rich text");
  PressButton(window, 55);
  DWORD exitCode = 99;
  ASSERT_TRUE(program.Wait(kRunTimeout, exitCode));
  EXPECT_EQ(exitCode, 1u);
}

TEST_F(WindowRun, FailuresOfferDetailsAndClosingAsksForTheRestartOnce) {
  Installation installation = WindowInstallation("Failing Window App");
  Program holder;
  HoldAFileOfIt(installation, holder);
  const std::string held = installation.files[0];
  installation.directories = {dir_.Path("app")};
  const std::string copy = dir_.Write(VersionedName("uninstall.exe"), BuildUninstallerCopy(
                                                          ReadWholeFile(UninstallerPath()), installation));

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
  WaitUntil([&] { return !(IsWindow(details) && IsWindowVisible(details)); }, 2000);
  EXPECT_FALSE(IsWindow(details) && IsWindowVisible(details));

  // Closing the window is like pressing 55: the restart question, then the end with 1.
  PostMessageA(window, WM_CLOSE, 0, 0);
  AnswerTheRestartWithNo(program, installation, log);
}

TEST_F(WindowRun, WithoutAUsableTemplateTheRestartIsStillOffered) {
  Installation installation = WindowInstallation("Windowless App");
  installation.templateBlock = "no template";  // the window cannot be made
  Program holder;
  HoldAFileOfIt(installation, holder);
  const std::string copy = dir_.Write(VersionedName("uninstall.exe"), BuildUninstallerCopy(
                                                          ReadWholeFile(UninstallerPath()), installation));

  Program program;
  const std::string log = dir_.Path("run.log");
  HWND confirmation = StartConfirmed(program, Quoted(copy) + " /LOG=" + log);
  ASSERT_NE(confirmation, nullptr);
  WaitUntil([&] { return !IsWindow(confirmation); }, 5000);
  const HWND noOwner = nullptr;
  AnswerTheRestartWithNo(program, installation, log, &noOwner);
}

TEST_F(WindowRun, TheLinkUnderThePointerOpensAndNoHiddenOrDisabledOne) {
  // Each link opens a batch file that leaves a mark of its own.
  const auto opener = [&](const std::string& name) {
    return dir_.Write(name + ".bat", "@echo off\r\necho opened> \"" + dir_.Path(name + ".txt") +
                                         "\"\r\n");
  };
  Installation installation = WindowInstallation("Linked Window App");
  installation.templateBlock = UninstallerTemplate({
      Link(81, opener("first"), 10, 190),
      Link(82, opener("second"), 10, 208),  // right below the first
      Link(83, opener("hidden"), 110, 240, WS_CHILD),
      Link(84, opener("disabled"), 200, 240, WS_CHILD | WS_VISIBLE | WS_DISABLED),
  });
  const std::string copy = dir_.Write(VersionedName("uninstall.exe"), BuildUninstallerCopy(
                                                          ReadWholeFile(UninstallerPath()), installation));
  Program program;
  HWND window = StartAndWaitForTheFinish(program, copy, installation.applicationName + " Uninstall");
  ASSERT_NE(window, nullptr);

  const auto at = [&](int id) {
    RECT frame;
    GetWindowRect(GetDlgItem(window, id), &frame);
    POINT point = {frame.left + 5, frame.top + 5};
    SetCursorPos(point.x, point.y);
    ScreenToClient(window, &point);
    return MAKELPARAM(point.x, point.y);
  };
  // Hidden and disabled links take no clicks; then from the first link straight onto the
  // second, and a click.
  for (int id : {83, 84}) {
    const LPARAM point = at(id);
    SendMessageA(window, WM_MOUSEMOVE, 0, point);
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageA(window, WM_LBUTTONUP, 0, point);
  }
  SendMessageA(window, WM_MOUSEMOVE, 0, at(81));
  const LPARAM second = at(82);
  SendMessageA(window, WM_MOUSEMOVE, 0, second);
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, second);
  SendMessageA(window, WM_LBUTTONUP, 0, second);
  WaitUntil([&] { return PathExists(dir_.Path("second.txt")); }, 5000);
  EXPECT_TRUE(PathExists(dir_.Path("second.txt")));
  Sleep(500);  // time for a wrong one to open as well
  for (const char* name : {"first.txt", "hidden.txt", "disabled.txt"})
    EXPECT_FALSE(PathExists(dir_.Path(name))) << name;

  PressButton(window, 55);
  DWORD exitCode = 99;
  ASSERT_TRUE(program.Wait(kRunTimeout, exitCode));
  EXPECT_EQ(exitCode, 1u);
}

// A question that is dismissed is no answer, and closing the window while the passes run
// waits for them. Each row ends one question in a way other than its buttons (or closes the
// window during the passes); the robot answers every other question with a button:
// the confirmation Yes, the shared file No, "Put back" Yes, the restart No.
enum class Question { Confirmation, SharedFile, PutBack, Passes };
enum class Way { Escape, AltF4, CloseRequest, QuitMessage };

TEST_F(WindowRun, DismissedQuestionsAndCloseRequestsRemoveNothingUnasked) {
  struct Row {
    const char* name;
    Question question;
    Way way;
    bool questionStays;  // the question is still shown afterwards, for a button to answer
    bool endsAtTheFinish;  // the run ends by itself at the finish, as closed then
  };
  const Row rows[] = {
      {"confirmation, Escape", Question::Confirmation, Way::Escape, false, false},
      {"confirmation, Alt+F4", Question::Confirmation, Way::AltF4, false, false},
      {"confirmation, close request", Question::Confirmation, Way::CloseRequest, false, false},
      {"confirmation, quit message", Question::Confirmation, Way::QuitMessage, false, false},
      {"shared file, Escape", Question::SharedFile, Way::Escape, true, false},
      {"shared file, Alt+F4", Question::SharedFile, Way::AltF4, true, false},
      {"shared file, close request", Question::SharedFile, Way::CloseRequest, true, true},
      {"shared file, quit message", Question::SharedFile, Way::QuitMessage, false, false},
      {"put back, Escape", Question::PutBack, Way::Escape, false, false},
      {"put back, Alt+F4", Question::PutBack, Way::AltF4, false, false},
      {"put back, close request", Question::PutBack, Way::CloseRequest, false, true},
      {"put back, quit message", Question::PutBack, Way::QuitMessage, false, false},
      // The window closed (close box, Alt+F4) as soon as it appears; a file in use makes the
      // finish ask for the restart.
      {"passes, window closed", Question::Passes, Way::CloseRequest, false, true},
      // The quit message from another program is used up by the passes' message pumping, or
      // ends the shared file's question unanswered, whichever comes first.
      {"passes, quit message", Question::Passes, Way::QuitMessage, false, false},
  };
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string sub = "q" + std::to_string(++number) + "\\";
    Installation installation = WindowInstallation("Unanswered App " + std::to_string(number));
    installation.messages.push_back({3, "Put the replaced files back?"});
    installation.messages.push_back({4, "Nothing uses %s any more. Remove it?"});
    const std::string shared = dir_.Write(sub + "common\\shared.dll", "x");
    SetRegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, shared, 1);
    // The backup's target is missing: Yes puts the original back there.
    const std::string original = dir_.Write(sub + "backup\\t.dll", "original");
    const std::string target = dir_.Path(sub + "app\\t.dll");
    const std::string file = dir_.Write(sub + "app\\file.txt", "x");
    installation.shared = {{shared, false}};
    installation.backups = {{original, target, 0, 0, 0, 0}};
    installation.files = {file};
    installation.directories = {dir_.Path(sub + "app")};
    Program holder;
    if (row.question == Question::Passes) {
      const std::string held = dir_.Write(sub + "app\\held.dll", "x");
      installation.files.push_back(held);
      scheduled_.push_back(held);
      ASSERT_TRUE(HoldOpen(holder, held, 30000));
    }
    const std::string copy =
        dir_.Write(sub + VersionedName("uninstall.exe"),
                   BuildUninstallerCopy(ReadWholeFile(UninstallerPath()), installation));
    const std::string log = dir_.Path(sub + "run.log");

    Program program;
    ASSERT_TRUE(program.Start(Quoted(copy) + " /LOG=" + log));
    bool acted = false, stayed = false, restartAsked = false, waitedAtTheFinish = false;
    std::vector<HWND> answered;
    DWORD exitCode = 99;
    DWORD finishedSince = 0;
    for (int i = 0; i < 600 && !program.Wait(50, exitCode); ++i) {
      for (HWND top : TopWindows(program.Id())) {
        if (std::find(answered.begin(), answered.end(), top) != answered.end()) continue;
        if (ClassName(top) == "VLDialogTemplate") {
          if (row.question == Question::Passes && !acted) {
            acted = true;
            if (row.way == Way::QuitMessage) {
              PostQuitWhenReady(program);
            } else {
              PostMessageA(top, WM_CLOSE, 0, 0);
            }
          }
          if (!Enabled(top, 55)) continue;
          // A run that ends at the finish by itself does so at once; the others wait there.
          if (!finishedSince) finishedSince = GetTickCount();
          if (GetTickCount() - finishedSince < 2000) continue;
          waitedAtTheFinish = true;
          answered.push_back(top);
          PressButton(top, 55);
          continue;
        }
        if (ClassName(top) != "#32770") continue;
        const std::string text = MessageBoxText(top);
        const Question asked =
            WindowText(top) == "Remove shared file"      ? Question::SharedFile
            : text == "Put the replaced files back?"      ? Question::PutBack
            : text == "Remove " + installation.applicationName + "?" ? Question::Confirmation
                                                                     : Question::Passes;
        if (asked == row.question && !acted) {
          acted = true;
          switch (row.way) {
            case Way::Escape: PressEscape(top); break;
            case Way::AltF4: PressAltF4(top); break;
            case Way::CloseRequest: RequestClose(program.Id()); break;
            case Way::QuitMessage: PostQuitWhenReady(program); break;
          }
          Sleep(500);
          stayed = IsWindow(top) && IsWindowVisible(top);
          if (!stayed) answered.push_back(top);
          continue;
        }
        answered.push_back(top);
        switch (asked) {
          case Question::Confirmation: PressButton(top, IDYES); break;
          case Question::SharedFile: PressButton(top, 1006); break;
          case Question::PutBack: PressButton(top, IDYES); break;
          case Question::Passes:
            EXPECT_EQ(text, "Restart Windows now?");
            restartAsked = true;
            PressButton(top, IDNO);
            break;
        }
      }
    }
    const bool ended = program.Wait(0, exitCode);
    EndProcessesStartedBy(program.Id());
    holder.Kill();
    DeleteRegistryValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, shared);
    ASSERT_TRUE(ended) << "the run did not end";
    EXPECT_TRUE(acted) << "the question never came";
    EXPECT_EQ(stayed, row.questionStays);
    EXPECT_EQ(restartAsked, row.question == Question::Passes);

    // What must survive, and the lines that say why.
    const std::vector<std::string> lines = ReadLines(log);
    const auto logged = [&](const std::string& line) {
      return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    const auto loggedStarting = [&](const std::string& prefix) {
      for (const std::string& line : lines) {
        if (line.compare(0, prefix.size(), prefix) == 0) return true;
      }
      return false;
    };
    EXPECT_TRUE(PathExists(shared));
    const std::string end = lines.empty() ? "" : lines.back();
    if (row.question == Question::Confirmation) {
      EXPECT_EQ(exitCode, 0u);
      for (const std::string& path : {original, file}) EXPECT_TRUE(PathExists(path)) << path;
      EXPECT_TRUE(logged("Start-up ended: the confirmation was not answered"));
      EXPECT_EQ(end, "End: exit code 0");
      continue;
    }
    EXPECT_EQ(exitCode, 1u);
    EXPECT_EQ(waitedAtTheFinish, !row.endsAtTheFinish);
    EXPECT_EQ(end.substr(end.size() < 11 ? 0 : end.size() - 11), "exit code 1") << end;
    EXPECT_EQ(logged("Finish: the window was closed while the passes ran; the run ends"),
              row.endsAtTheFinish);
    const bool keptByNo = logged("Shared file kept by the answer No, count now 0: " + shared);
    const bool keptUnanswered =
        logged("Shared file kept as its question was not answered, count now 0: " + shared);
    if (row.way != Way::QuitMessage || row.question == Question::PutBack) {
      EXPECT_TRUE(keptByNo);
    } else if (row.question == Question::SharedFile) {
      EXPECT_TRUE(keptUnanswered);
    } else {
      EXPECT_TRUE(keptByNo || keptUnanswered);
    }
    if (row.question == Question::PutBack) {
      // The original stays where it was kept; nothing is put back unasked.
      EXPECT_EQ(ReadWholeFile(original), "original");
      EXPECT_FALSE(PathExists(target));
      EXPECT_FALSE(loggedStarting("Backup discarded")) << ReadWholeFile(log);
      EXPECT_FALSE(loggedStarting("Backup put back")) << ReadWholeFile(log);
    } else {
      EXPECT_EQ(ReadWholeFile(target), "original") << "put back by the answer Yes";
    }
    if (row.question == Question::Passes) {
      EXPECT_NE(end.find("restart needed: yes;"), std::string::npos) << end;
    }
  }
}

}  // namespace
