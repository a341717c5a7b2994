// One uninstallation run from outside: options, the single-instance mutex, the confirmation
// and the pre-uninstall command's verdict. The removal passes and the window do not exist yet,
// so a run that gets through the start-up ends with exit code 1.
#include <gtest/gtest.h>

#include <string>

#include "e2e/windows_version.h"
#include "support/host_paths.h"
#include "support/registry_state.h"
#include "support/robot.h"
#include "support/scratch_dir.h"
#include "support/uninstaller_copies.h"
#include "block/installation.h"

namespace {

// Fixture for the start-up tests. GoogleTest builds a new one for each test, so the scratch folder
// and the copy counter start afresh, and file names only have to differ within one test.
class Driver : public testing::Test {
protected:
  // Counts up before naming, so the first copy is uninstall1.exe and the next uninstall2.exe. With
  // a Windows version set, say win98, VersionedName turns the first into uninstall1-win98-<process
  // id>.exe, so use the returned path and never rebuild it from the counter.
  std::string Pack(const Installation& installation) {
    return PackUninstaller(dir_, VersionedName("uninstall" + std::to_string(++copies_) + ".exe"),
                           installation);
  }
  // A batch file that leaves a marker file behind and ends with the exit code.
  std::string MarkingScript(const std::string& name, int exitCode) {
    // The marker tells a script that ran from one that was skipped, which the exit code alone
    // cannot. Its path is quoted so that a space in the scratch folder's path does not cut the
    // redirection short.
    return dir_.Write(name, "@echo ran> \"" + Marker(name) + "\"\r\n@exit /b " +
                                std::to_string(exitCode) + "\r\n");
  }
  // Only builds the path and creates nothing: LATE.BAT gives LATE.BAT.ran. Tests can therefore ask
  // for a marker before its script has run.
  std::string Marker(const std::string& script) { return dir_.Path(script + ".ran"); }

  ScratchDir dir_{"driver"};
  int copies_ = 0;
};

TEST_F(Driver, ConfirmationNoEndsTheRunAndYesGoesOn) {
  Installation installation = TestInstallation("Confirm App");
  installation.messages = {{0, "%s Uninstall"}, {1, "Remove %s and all of its parts?"}};
  const std::string copy = Pack(installation);
  // Both rounds start the same copy, so No has to come first: it ends the run early, while a run
  // that goes on may move its own file away.
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDNO ? "No" : "Yes");
    Program program;
    ASSERT_TRUE(program.Start(Quoted(copy)));
    HWND box = WaitForMessageBox(program);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(WindowText(box), installation.applicationName + " Uninstall");
    EXPECT_EQ(MessageBoxText(box), "Remove " + installation.applicationName + " and all of its parts?");
    EXPECT_EQ(ButtonIds(box), (std::vector<int>{IDYES, IDNO}));
    EXPECT_TRUE(ShowsIcon(box));
    PressButton(box, answer);
    // 99 is an exit code that no case here expects, so a value that was never filled in cannot
    // pass for 0 or 1.
    DWORD exitCode = 99;
    ASSERT_TRUE(program.Wait(kRunTimeout, exitCode));
    EXPECT_EQ(exitCode, answer == IDNO ? 0u : 1u);
  }
}

TEST_F(Driver, CaptionFromMessageZero) {
  struct Case {
    const char* name;
    std::vector<Message> messages;
    // %NAME% stands for the application name, which is known only once the loop has made the
    // installation.
    std::string caption;
  };
  const Case cases[] = {
      {"without a placeholder", {{0, "Uninstaller"}, {1, "Sure?"}}, "Uninstaller"},
      {"only the first placeholder", {{0, "%s: %s"}, {1, "Sure?"}}, "%NAME%: %s"},
      {"message 0 absent", {{1, "Sure?"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation installation = TestInstallation("Caption App");
    installation.messages = c.messages;
    std::string caption = c.caption;
    const size_t name = caption.find("%NAME%");
    // 6 is the length of %NAME%. "%NAME%: %s" becomes the application name followed by ": %s": the
    // second placeholder must reach the caption unfilled.
    if (name != std::string::npos) caption.replace(name, 6, installation.applicationName);
    Program program;
    ASSERT_TRUE(program.Start(Quoted(Pack(installation))));
    HWND box = WaitForMessageBox(program);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(WindowText(box), caption);
    EXPECT_EQ(MessageBoxText(box), "Sure?");
    PressButton(box, IDNO);
    DWORD exitCode = 99;
    EXPECT_TRUE(program.Wait(kRunTimeout, exitCode));
  }
}

TEST_F(Driver, SilentRunsAskNothing) {
  // The option counts in any letter case, as the start of a longer word, and directly after the
  // closing quote of the program path with no space between.
  for (const char* option : {" /SILENT", " /silent", " /SiLeNtLy", "/SILENT"}) {
    SCOPED_TRACE(option);
    // A complete run moves its own file out of the way: each run gets a copy of its own.
    const std::string copy = Pack(TestInstallation("Silent App"));
    DWORD exitCode = 99;
    ASSERT_TRUE(RunToEnd(Quoted(copy) + option, exitCode)) << "the run waited for an answer";
    EXPECT_EQ(exitCode, 1u);
  }
}

// No /SILENT is passed, so the missing interface alone must keep the run from asking. Exit code 1
// would also follow if the command were skipped; only the marker proves that it ran.
TEST_F(Driver, BlockWithoutInterfaceRunsSilentlyAndStillRunsTheCommand) {
  Installation installation = TestInstallation("Bare App");
  installation.hasInterface = false;
  installation.runSelector = "1";
  installation.preUninstallCommand = MarkingScript("BARE.BAT", 0);
  DWORD exitCode = 99;
  ASSERT_TRUE(RunToEnd(Quoted(Pack(installation)), exitCode)) << "the run waited for an answer";
  EXPECT_EQ(exitCode, 1u);
  EXPECT_TRUE(PathExists(Marker("BARE.BAT")));
}

TEST_F(Driver, SecondStartWhileTheFirstRunsEndsQuietly) {
  // Names that the object namespace cannot hold as they are: a backslash, and a name longer
  // than a path.
  for (const std::string& name : {std::string("Mutex App"), std::string("Mutex\\App\\"),
                                  "Mutex " + std::string(300, 'x')}) {
    // The last name has 306 characters, so the trace shows just the first 20.
    SCOPED_TRACE(name.substr(0, 20));
    const Installation installation = TestInstallation(name);
    const std::string first = Pack(installation);
    const std::string second = Pack(installation);  // another copy of the same uninstallation
    Program running;
    ASSERT_TRUE(running.Start(Quoted(first)));
    // An open box means the first run is still alive and stays so until a button is pressed, so
    // the second start is sure to overlap it.
    HWND box = WaitForMessageBox(running);
    ASSERT_NE(box, nullptr);

    Program again;
    // Started without /SILENT on purpose: a second run that failed to notice the first would stop
    // at its own confirmation and run into the timeout.
    ASSERT_TRUE(again.Start(Quoted(second)));
    DWORD exitCode = 99;
    ASSERT_TRUE(again.Wait(kRunTimeout, exitCode)) << "the second run did not end by itself";
    EXPECT_EQ(exitCode, 0u);

    // No lets the first run finish without removing anything. Its end must be awaited before the
    // next start, which would otherwise still count as a second one.
    PressButton(box, IDNO);
    ASSERT_TRUE(running.Wait(kRunTimeout, exitCode));
    // Once the first run has ended, the same uninstallation can run again.
    ASSERT_TRUE(RunToEnd(Quoted(second) + " /SILENT", exitCode));
    EXPECT_EQ(exitCode, 1u);
  }
}

TEST_F(Driver, TheMutexOfAPlainNameIsNamedAsBefore) {
  // Another program may hold the mutex by its name: the prefix, the name and the suffix.
  const Installation installation = TestInstallation("Mutex App");
  // A named mutex exists as long as a handle to it is open, so this one has to stay open until the
  // run has ended.
  HANDLE held = CreateMutexA(nullptr, TRUE, ("vlrm_" + installation.applicationName + "_mutex").c_str());
  ASSERT_NE(held, nullptr);
  DWORD exitCode = 99;
  // EXPECT rather than ASSERT, so that a failure still reaches CloseHandle. A silent run that
  // missed the mutex would end with 1, not 0.
  EXPECT_TRUE(RunToEnd(Quoted(Pack(installation)) + " /SILENT", exitCode));
  EXPECT_EQ(exitCode, 0u);
  CloseHandle(held);
}

TEST_F(Driver, PreUninstallVerdicts) {
  struct Case {
    const char* name;
    std::string selector;
    std::string command;
    // The uninstaller's exit code, not the command's: 0 after a veto, 1 when the run went on.
    // Programs and batch files are read in opposite ways: 0 from a program vetoes, 0 from a batch
    // file allows.
    DWORD exitCode;
    // An empty path means there is nothing to check.
    std::string markerThatMustExist, markerThatMustNotExist;
  };
  const std::string probe = Quoted(ProbePath());
  const Case cases[] = {
      {"program ending with 0 vetoes", "1", probe + " 0", 0, "", ""},
      {"program ending with 3 allows", "1", probe + " 3", 1, "", ""},
      {"batch file ending with 0 allows", "0", MarkingScript("ALLOW.BAT", 0), 1, Marker("ALLOW.BAT"), ""},
      {"batch file ending with 1 vetoes", "1", MarkingScript("VETO.BAT", 1), 0, Marker("VETO.BAT"), ""},
      {"selector 100 suppresses", "100", MarkingScript("S100.BAT", 1), 1, "", Marker("S100.BAT")},
      {"selector 101 suppresses", "101", MarkingScript("S101.BAT", 1), 1, "", Marker("S101.BAT")},
      {"empty selector suppresses", "", MarkingScript("SNONE.BAT", 1), 1, "", Marker("SNONE.BAT")},
      {"missing program lets the run go on", "1", "C:\\no\\such\\CHECK.EXE", 1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation installation = TestInstallation("Command App");
    installation.runSelector = c.selector;
    installation.preUninstallCommand = c.command;
    DWORD exitCode = 99;
    ASSERT_TRUE(RunToEnd(Quoted(Pack(installation)) + " /SILENT", exitCode));
    EXPECT_EQ(exitCode, c.exitCode);
    if (!c.markerThatMustExist.empty()) {
      EXPECT_TRUE(PathExists(c.markerThatMustExist));
    }
    // The suppressed scripts would end with 1, a veto for a batch file. Running one by mistake
    // would thus show twice, in the exit code and in the marker.
    if (!c.markerThatMustNotExist.empty()) {
      EXPECT_FALSE(PathExists(c.markerThatMustNotExist));
    }
  }
}

TEST_F(Driver, VetoedRunLeavesTheInstallationAlone) {
  const ScratchKey scratch(HKEY_CURRENT_USER,
                          "Software\\Velmar Tests\\Veto " + std::to_string(GetCurrentProcessId()));
  const std::string key = scratch.Path();
  Installation installation = TestInstallation("Vetoed App");
  installation.runSelector = "1";
  installation.preUninstallCommand = Quoted(ProbePath()) + " 0";
  // The file, its folder and the registry value are all recorded for removal and really exist, so
  // their survival can be put down to the veto.
  installation.files = {dir_.Write("app\\program.exe", "program")};
  installation.directories = {dir_.Path("app")};
  RegistrySubkey recorded;
  recorded.flags = block_format::kRemoveKeyFlag | block_format::kWithEverythingFlag;
  recorded.name = key;
  recorded.key.values = {{"InstallDir", block_format::kDeleteValueAction}};
  installation.registry[CurrentUser].subkeys = {recorded};
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, key, "InstallDir", dir_.Path("app")));

  DWORD exitCode = 99;
  ASSERT_TRUE(RunToEnd(Quoted(Pack(installation)) + " /SILENT", exitCode));
  EXPECT_EQ(exitCode, 0u);
  EXPECT_EQ(dir_.Read("app\\program.exe"), "program");
  EXPECT_TRUE(RegistryValueExists(HKEY_CURRENT_USER, key, "InstallDir"));
}

TEST_F(Driver, VetoInAnInteractiveRunComesAfterTheConfirmation) {
  Installation installation = TestInstallation("Veto App");
  installation.runSelector = "1";
  installation.preUninstallCommand = MarkingScript("LATE.BAT", 1);
  Program program;
  ASSERT_TRUE(program.Start(Quoted(Pack(installation))));
  HWND box = WaitForMessageBox(program);
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(PathExists(Marker("LATE.BAT")));  // nothing runs before the answer
  PressButton(box, IDYES);
  DWORD exitCode = 99;
  ASSERT_TRUE(program.Wait(kRunTimeout, exitCode));
  // A declined confirmation also ends with 0. The marker checked next shows that this 0 came from
  // the command's verdict.
  EXPECT_EQ(exitCode, 0u);
  EXPECT_TRUE(PathExists(Marker("LATE.BAT")));
}

TEST_F(Driver, QuitMessageWhileTheCommandRunsEndsTheRun) {
  Installation installation = TestInstallation("Quit App");
  installation.runSelector = "1";
  installation.preUninstallCommand = Quoted(ProbePath()) + " 5 15000";
  Program program;
  ASSERT_TRUE(program.Start(Quoted(Pack(installation)) + " /SILENT"));
  // The thread has a message queue once it waits for the command.
  ASSERT_TRUE(PostQuitWhenReady(program));
  DWORD exitCode = 99;
  // The bound of 10000 lies below the 15000 handed to the probe, so a run that sat out its command
  // would miss it. The result is only stored here, so that the processes left behind are ended
  // before a failed assertion leaves the test.
  const bool ended = program.Wait(10000, exitCode);
  EndProcessesStartedBy(program.Id());
  ASSERT_TRUE(ended) << "the run waited for the command to end";
  EXPECT_EQ(exitCode, 0u);
}

}  // namespace
