// The run log ("/LOG=path") seen from outside: real runs of packed uninstaller copies, and the
// lines they leave in the log file.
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
#include "support/uninstaller_copies.h"
#include "block/installation.h"

namespace {

// The log's lines; every line must end with CR LF.
std::vector<std::string> LogLines(const std::string& path) {
  // Cuts the text at each CR LF and moves past it: for "a\r\nb\r\n" the separators are found at 1
  // and 4, start ends at 6, which is the size, and the lines are "a" and "b". A last line without
  // its CR LF is not returned and leaves start short of the size. An empty text gives no lines and
  // passes, so callers check the count before they index.
  const std::string text = ReadWholeFile(path);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_EQ(start, text.size()) << "text after the last CR LF";
  return lines;
}

// gtest builds a new fixture for each test, so the scratch folder and the copy counter start
// afresh every time.
class RunLog : public testing::Test {
protected:
  // The counter goes up before use, so a test that packs twice gets names built from
  // uninstall1.exe and uninstall2.exe, and the second copy does not overwrite the first.
  std::string Pack(const Installation& installation) {
    return PackUninstaller(dir_, VersionedName("uninstall" + std::to_string(++copies_) + ".exe"),
                           installation);
  }
  ScratchDir dir_{"run_log"};
  int copies_ = 0;
};

TEST_F(RunLog, SilentRunWritesHeaderOutcomeAndEnd) {
  const Installation installation = TestInstallation("Logged App");
  const std::string copy = Pack(installation);
  // Spaces in both the folder and the file name make the quotes around the path necessary on the
  // command line.
  const std::string log = dir_.Path("log folder\\run log.txt");
  // The folder must exist before the run: the uninstaller does not create it, as
  // UnwritableLogChangesNothing checks.
  dir_.MakeDir("log folder");
  // 99 is none of the expected exit codes, so a value that was never filled in cannot pass for a
  // result.
  DWORD exitCode = 99;
  ASSERT_TRUE(RunToEnd(Quoted(copy) + " /silent /Log=\"" + log + "\"", exitCode));
  EXPECT_EQ(exitCode, 1u);
  const std::vector<std::string> lines = LogLines(log);
  ASSERT_GE(lines.size(), 3u);
  // The header gives the options in its own form: "/silent" and "/Log=" come back in capitals, and
  // the path loses its quotes.
  EXPECT_EQ(lines[0], "Uninstalling \"" + installation.applicationName + "\" with " + copy +
                          "; options: /SILENT /LOG=" + log);
  EXPECT_EQ(lines[1], "Start-up: uninstallation information read");
  EXPECT_EQ(lines.back(),
            "End: 0 files not removed, 0 folders not removed, 0 keys not removed; "
            "restart needed: no; exit code 1");
}

TEST_F(RunLog, EveryItemOfASilentRunHasItsLine) {
  Installation installation = TestInstallation("Item Log App");
  const ScratchKey scratch(HKEY_CURRENT_USER,
                          "Software\\VelmarLogTest" + std::to_string(GetCurrentProcessId()));
  const std::string key = scratch.Path();
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, key, "Recorded", "x"));
  const std::string program = dir_.Write("app\\program.exe", "program");
  const std::string held = dir_.Write("app\\held.dll", "x");
  // Only a path: the file is never written, which gives the "File missing" line.
  const std::string missing = dir_.Path("app\\never-installed.txt");
  dir_.Write("app\\user\\notes.txt", "the user's own file");
  const std::string common = dir_.Write("common\\common.dll", "x");
  const std::string last = dir_.Write("common\\last.dll", "x");
  const std::string backup = dir_.Write("backup\\replaced.dll", "original");
  const std::string target = dir_.Path("common\\replaced.dll");
  // The two counts take the two branches: 3 goes down to 2 and the file stays, 1 has no other user
  // left and the file is removed.
  ASSERT_TRUE(SetRegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, common, 3));
  ASSERT_TRUE(SetRegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, last, 1));
  installation.shared = {{common, false}, {last, false}};
  installation.backups = {{backup, target, 0, 0, 0, 0}};
  installation.files = {program, held, missing};
  // The parent comes after its subfolders, so that it is tried once they have been dealt with.
  // app\gone is never created.
  installation.directories = {dir_.Path("app\\user"), dir_.Path("app\\gone"), dir_.Path("app")};
  installation.registry[CurrentUser].subkeys = {{1, key, {{{"Recorded", 1}}, {}}}};
  const std::string copy = Pack(installation);

  Program holder;
  // The file must be in use before the uninstaller starts, or it would simply be removed, and
  // neither the restart lines nor the count of 1 file would appear.
  ASSERT_TRUE(HoldOpen(holder, held, 20000));

  const std::string log = dir_.Path("items.log");
  DWORD exitCode = 99;
  ASSERT_TRUE(RunToEnd(Quoted(copy) + " /SILENT /LOG=" + log, exitCode));
  holder.Kill();
  EXPECT_EQ(exitCode, 1u);

  std::vector<std::string> lines = LogLines(log);
  ASSERT_GE(lines.size(), 2u);
  lines.erase(lines.begin());  // the header, checked elsewhere
  // The uninstaller moves itself to a temporary name that only the log tells.
  std::string moved;
  // Replaces the one unpredictable path with a fixed text, so that the whole log can be compared
  // at once. The real path is saved before the line is overwritten; the expected restart line and
  // the clean-up both need it.
  for (std::string& line : lines) {
    const std::string prefix = "Uninstaller moved out of the application's folder: " + copy + " to ";
    if (line.rfind(prefix, 0) == 0) {
      moved = line.substr(prefix.size());
      line = prefix + "(temporary file)";
    }
  }
  const std::vector<std::string> expected = {
      "Start-up: uninstallation information read",
      // Only the NT family has registry access control.
      SeesNtFamily() ? "Registry check: passed" : "Registry check: not needed on this system",
      "Shared file kept for its other users, count now 2: " + common,
      "Shared file removed: " + last,
      "Backup discarded: " + target + " (copy " + backup + ")",
      "File removed: " + program,
      "File in use, left for deletion at restart: " + held,
      "File missing: " + missing,
      "Uninstaller moved out of the application's folder: " + copy + " to (temporary file)",
      "Folder not removed, not empty: " + dir_.Path("app\\user"),
      "Folder missing: " + dir_.Path("app\\gone"),
      "Folder not removed, not empty: " + dir_.Path("app"),
      "Registry value removed: HKEY_CURRENT_USER\\" + key + "\\Recorded",
      "Registry key removed: HKEY_CURRENT_USER\\" + key,
      // Wine makes the delayed move for a program that it reports Windows 95 or 98 to as well;
      // those systems themselves refuse it, and the entry goes into wininit.ini instead (the
      // unit tests stand in for that refusal).
      "Deletion at restart scheduled by delayed move: " + moved,
      "Deletion at restart scheduled by delayed move: " + held,
      "End: 1 files not removed, 2 folders not removed, 0 keys not removed; restart needed: yes; "
      "exit code 1",
  };
  // Not fatal, so that the clean-up below runs even when the log differs.
  EXPECT_EQ(lines, expected);
  EXPECT_FALSE(moved.empty());

  // These values are in the machine's registry, outside the scratch folder, and the first one is
  // still there with its count of 2.
  DeleteRegistryValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, common);
  DeleteRegistryValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, last);
  // Without this the machine would keep entries for the test's files in its list of deletions at
  // restart.
  ForgetPendingDeletions(held);
  if (!moved.empty()) {
    ForgetPendingDeletions(moved);
    DeleteFileA(moved.c_str());
  }
}

TEST_F(RunLog, RunsThatEndEarlySayWhy) {
  Installation vetoed = TestInstallation("Vetoed Log App");
  vetoed.runSelector = "1";
  // Exit code 0 from the command is the veto; the next test shows that 1 lets the run continue.
  vetoed.preUninstallCommand = Quoted(ProbePath()) + " 0";
  // A copy whose trailer points at a block that fails its layer check.
  const std::string corrupt =
      UninstallerWithTail(dir_, VersionedName("corrupt.exe"),
                          std::string("garbage!") + std::string("\x08\x00\x00\x00", 4));
  struct Case {
    const char* name;
    std::string copy;
    std::vector<std::string> lines;  // after the header
  } cases[] = {
      {"vetoed", Pack(vetoed),
       {"Start-up: uninstallation information read",
        "Pre-uninstall command: " + vetoed.preUninstallCommand,
        "Pre-uninstall command ended with exit code 0; the uninstallation is vetoed",
        "End: exit code 0"}},
      {"corrupt", corrupt,
       {"Start-up ended: Uninstallation information corrupt. Aborting.", "End: exit code 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string log = dir_.Path(std::string(c.name) + ".log");
    DWORD exitCode = 99;
    ASSERT_TRUE(RunToEnd(Quoted(c.copy) + " /SILENT /LOG=" + log, exitCode));
    EXPECT_EQ(exitCode, 0u);
    std::vector<std::string> lines = LogLines(log);
    ASSERT_FALSE(lines.empty());
    // Only the opening words are compared, which the header must have even when the block cannot
    // be read.
    EXPECT_EQ(lines[0].rfind("Uninstalling \"", 0), 0u) << lines[0];
    lines.erase(lines.begin());
    EXPECT_EQ(lines, c.lines);
  }
}

TEST_F(RunLog, CommandsThatLetTheUninstallationGoOnSaySo) {
  const struct {
    const char* name;
    std::string command;
    std::string outcome;
  } cases[] = {
      {"exit-1", Quoted(ProbePath()) + " 1",
       "Pre-uninstall command ended with exit code 1; the uninstallation goes on"},
      {"missing", Quoted(dir_.Path("no such program.exe")),
       "Pre-uninstall command could not be started; the uninstallation goes on"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Installation installation = TestInstallation(std::string("Going On ") + c.name);
    installation.runSelector = "1";
    installation.preUninstallCommand = c.command;
    const std::string log = dir_.Path(std::string("going-on-") + c.name + ".log");
    DWORD exitCode = 99;
    ASSERT_TRUE(RunToEnd(Quoted(Pack(installation)) + " /SILENT /LOG=" + log, exitCode));
    // 1 shows that the uninstallation was carried out; a vetoed one ends with 0.
    EXPECT_EQ(exitCode, 1u);
    const std::vector<std::string> lines = LogLines(log);
    // Looks for the one line only, since the rest of a full run's log is not the subject here.
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.outcome), lines.end());
  }
}

TEST_F(RunLog, QuitMessageDuringTheCommandIsNoExitCode) {
  Installation installation = TestInstallation("Quit Log App");
  installation.runSelector = "1";
  // The second argument keeps the command running while the quit message is posted. The wait
  // below, 10000, is shorter than its 15000, so an uninstaller that sat out the command would fail
  // the test.
  installation.preUninstallCommand = Quoted(ProbePath()) + " 5 15000";
  const std::string log = dir_.Path("quit.log");
  Program program;
  ASSERT_TRUE(program.Start(Quoted(Pack(installation)) + " /SILENT /LOG=" + log));
  ASSERT_TRUE(PostQuitWhenReady(program));
  DWORD exitCode = 99;
  const bool ended = program.Wait(10000, exitCode);
  // Comes before the assertion, which would otherwise return and leave the command running.
  EndProcessesStartedBy(program.Id());
  ASSERT_TRUE(ended);
  std::vector<std::string> lines = LogLines(log);
  ASSERT_FALSE(lines.empty());
  lines.erase(lines.begin());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Start-up: uninstallation information read",
                       "Pre-uninstall command: " + installation.preUninstallCommand,
                       "Pre-uninstall command still running, a quit message ended the wait; "
                       "the uninstallation is vetoed",
                       "End: exit code 0"}));
}

TEST_F(RunLog, LogPathIsOnlyAPath) {
  // "/SILENT" inside the log's path does not make the run silent: the confirmation comes.
  Installation installation = TestInstallation("Path Log App");
  const std::string copy = Pack(installation);
  dir_.MakeDir("x");
  Program program;
  ASSERT_TRUE(program.Start(Quoted(copy) + " /LOG=\"" + dir_.Path("x") + "\\/SILENT.log\""));
  HWND box = WaitForMessageBox(program);
  ASSERT_NE(box, nullptr) << "the run did not ask";
  PressButton(box, IDNO);
  DWORD exitCode = 99;
  ASSERT_TRUE(program.Wait(kRunTimeout, exitCode));
  EXPECT_EQ(exitCode, 0u);
  // The file system takes "/" for "\": the log is x\SILENT.log.
  const std::vector<std::string> lines = LogLines(dir_.Path("x\\SILENT.log"));
  // The header is not erased here, so the answer is the third line, at index 2. The assertion is
  // fatal to protect that index.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], "Start-up ended: the confirmation was answered No");
}

TEST_F(RunLog, UnwritableLogChangesNothing) {
  const std::string copy = Pack(TestInstallation("Unwritable Log App"));
  DWORD exitCode = 99;
  ASSERT_TRUE(RunToEnd(Quoted(copy) + " /SILENT /LOG=" + dir_.Path("missing folder\\x.log"), exitCode));
  // The same exit code as a run with a working log: the uninstallation was carried out all the
  // same.
  EXPECT_EQ(exitCode, 1u);
  EXPECT_FALSE(PathExists(dir_.Path("missing folder")));
}

}  // namespace
