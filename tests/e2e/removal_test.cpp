// Whole removals from outside: an installation laid out in the test prefix, packed onto a copy
// of the real uninstaller, run, and checked in the files and the registry afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/windows_version.h"
#include "support/file_holding.h"
#include "support/host_paths.h"
#include "support/host_signing.h"
#include "support/registry_state.h"
#include "support/robot.h"
#include "support/scratch_dir.h"
#include "support/uninstaller_copies.h"
#include "support/waiting.h"
#include "block/signed_file.h"
#include "block/stored_block.h"

namespace {

class Removal : public testing::Test {
protected:
  void TearDown() override {
    for (const std::string& name : sharedValues_) {
      DeleteRegistryValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, name);
    }
    for (const std::string& path : scheduled_) {
      ForgetPendingDeletions(path);
      DeleteFileA(path.c_str());
    }
  }

  std::string Pack(const Installation& installation, const std::string& folder = "app") {
    copyBytes_ = BuildUninstallerCopy(ReadWholeFile(UninstallerPath()), installation);
    return dir_.Write(VersionedName(folder + "\\uninstall" + std::to_string(++copies_) + ".exe"),
                      copyBytes_);
  }
  void Count(const std::string& path, DWORD count) {
    sharedValues_.push_back(path);
    ASSERT_TRUE(SetRegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, path, count));
  }
  long long CountOf(const std::string& path) {
    return RegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, path);
  }
  bool Scheduled(const std::string& path) {
    for (const std::string& pending : PendingDeletions()) {
      if (lstrcmpiA(pending.c_str(), path.c_str()) == 0) return true;
    }
    return false;
  }
  // The uninstaller's own moved file: a file in the temporary folder with the copy's bytes.
  std::string MovedCopy() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(temp) + "uni*.tmp").c_str(), &found);
    std::string moved;
    if (search == INVALID_HANDLE_VALUE) return moved;
    do {
      const std::string path = std::string(temp) + found.cFileName;
      if (ReadWholeFile(path) == copyBytes_) moved = path;
    } while (moved.empty() && FindNextFileA(search, &found));
    FindClose(search);
    if (!moved.empty()) scheduled_.push_back(moved);
    return moved;
  }
  // The run log's lines that start with the prefix.
  static std::vector<std::string> LogLinesStarting(const std::string& log, const std::string& prefix) {
    std::vector<std::string> lines;
    for (const std::string& line : ReadLines(log)) {
      if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
    }
    return lines;
  }
  DWORD RunSilently(const std::string& copy, const std::string& options = "") {
    DWORD exitCode = 99;
    EXPECT_TRUE(RunToEnd(Quoted(copy) + " /SILENT" + options, exitCode));
    return exitCode;
  }

  ScratchDir dir_{"removal"};
  std::string copyBytes_;
  int copies_ = 0;
  std::vector<std::string> sharedValues_, scheduled_;
};

TEST_F(Removal, SilentRunRemovesTheInstallation) {
  Installation installation = TestInstallation("Removal App");
  const std::string exe = dir_.Write("app\\program.exe", "program");
  const std::string readOnly = dir_.Write("app\\data\\read-only.ini", "x");
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
  const std::string kept = dir_.Write("app\\user\\notes.txt", "the user's own file");
  const std::string common = dir_.Write("common\\common.dll", "x");
  const std::string last = dir_.Write("common\\last.dll", "x");
  const std::string uncounted = dir_.Write("common\\uncounted.dll", "x");
  const std::string backup = dir_.Write("backup\\replaced.dll", "original");
  const std::string target = dir_.Write("common\\replaced.dll", "installed");
  Count(common, 3);
  Count(last, 1);
  sharedValues_.push_back(uncounted);
  installation.shared = {{common, false}, {last, false}, {uncounted, false}};
  installation.backups = {{backup, target, 0, 0, 0, 0}};
  // The backup's target existed before the installation: listed in Files (here in other
  // letters), it still stays, with the installed file, since the copy is discarded.
  std::string upperTarget = target;
  for (char& c : upperTarget) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  installation.files = {exe, readOnly, dir_.Path("app\\never-installed.txt"), upperTarget};
  installation.directories = {dir_.Path("app\\data"), dir_.Path("app\\user"), dir_.Path("app")};
  const std::string copy = Pack(installation);

  EXPECT_EQ(RunSilently(copy), 1u);
  EXPECT_EQ(CountOf(common), 2) << "still counted by another application";
  EXPECT_TRUE(PathExists(common));
  EXPECT_FALSE(PathExists(last));
  EXPECT_EQ(CountOf(last), -1);
  EXPECT_FALSE(PathExists(uncounted));
  EXPECT_FALSE(PathExists(backup)) << "a silent run discards the backup copies";
  for (const std::string& gone : {exe, readOnly, dir_.Path("app\\data")}) {
    EXPECT_FALSE(PathExists(gone)) << gone;
  }
  EXPECT_EQ(ReadWholeFile(target), "installed");
  EXPECT_TRUE(PathExists(kept));
  EXPECT_FALSE(PathExists(copy)) << "the uninstaller moves out of the application's folder";
  const std::string moved = MovedCopy();
  ASSERT_FALSE(moved.empty());
  EXPECT_TRUE(Scheduled(moved));
}

// A copy signed after packing, as an author ships it: the signature verifies, signing adds no
// padding, and the signed copy still reads its block and removes its installation.
TEST_F(Removal, SignedCopyRemovesTheInstallation) {
  Installation installation = TestInstallation("Signed App");
  const std::string exe = dir_.Write("app\\bin\\program.exe", "program");
  installation.files = {exe};
  installation.directories = {dir_.Path("app\\bin")};
  const std::string copy = Pack(installation);
  dir_.MakeDir("signing");
  std::string signedBytes, report;
  ASSERT_TRUE(SignOnTheHost(dir_.Path("signing\\"), copyBytes_, signedBytes, report)) << report;
  EXPECT_NE(report.find("Signature verification: ok"), std::string::npos) << report;
  CertificateTable table;
  ASSERT_TRUE(FindCertificateTable(signedBytes, table));
  EXPECT_EQ(table.offset, copyBytes_.size());
  std::string plain, error;
  LayerKey inner, outer;
  EXPECT_TRUE(ReadUninstallerCopy(signedBytes, plain, inner, outer, error)) << error;
  copyBytes_ = signedBytes;
  ASSERT_TRUE(WriteWholeFile(copy, signedBytes));
  DWORD dumpExit = 99;
  ASSERT_TRUE(RunToEnd(Quoted(PackerPath()) + " dump " + Quoted(copy), dumpExit));
  EXPECT_EQ(dumpExit, 0u) << "velmar-pack dump reads the signed copy";

  EXPECT_EQ(RunSilently(copy), 1u);
  EXPECT_FALSE(PathExists(exe));
  EXPECT_FALSE(PathExists(dir_.Path("app\\bin")));
  EXPECT_FALSE(PathExists(copy));
  const std::string moved = MovedCopy();
  ASSERT_FALSE(moved.empty());
  EXPECT_TRUE(Scheduled(moved));
}

TEST_F(Removal, FileInUseIsLeftForTheRestart) {
  Installation installation = TestInstallation("In Use App");
  const std::string held = dir_.Write("app\\held.dll", "x");
  Program holder;
  ASSERT_TRUE(HoldOpen(holder, held, 20000));
  installation.files = {held};
  const std::string copy = Pack(installation);
  scheduled_.push_back(held);

  // With "/NOREMOVE" the uninstaller's own file is moved but not scheduled.
  EXPECT_EQ(RunSilently(copy, " /NOREMOVE"), 1u);
  holder.Kill();
  EXPECT_TRUE(PathExists(held));
  EXPECT_TRUE(Scheduled(held));
  const std::string moved = MovedCopy();
  ASSERT_FALSE(moved.empty());
  EXPECT_FALSE(Scheduled(moved));
}

// The installer may list the uninstaller among the files it laid down. The file pass leaves
// it to the move: it is deleted at restart under its temporary name only, never under the old
// path, where a new installation may have put a new uninstaller by then.
TEST_F(Removal, OwnFileInFilesIsLeftToTheMove) {
  Installation installation = TestInstallation("Own File App");
  const std::string program = dir_.Write("app\\program.exe", "program");
  std::string own = dir_.Path(VersionedName("app\\uninstall1.exe"));  // the copy Pack writes next
  for (char& c : own) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  installation.files = {program, own};
  const std::string copy = Pack(installation);
  ASSERT_EQ(lstrcmpiA(copy.c_str(), own.c_str()), 0);
  scheduled_.push_back(copy);
  const std::string log = dir_.Path("own.log");

  EXPECT_EQ(RunSilently(copy, " /LOG=" + Quoted(log)), 1u);
  EXPECT_FALSE(PathExists(program));
  EXPECT_FALSE(PathExists(copy));
  EXPECT_FALSE(Scheduled(copy)) << "scheduled under the path it left";
  const std::string moved = MovedCopy();
  ASSERT_FALSE(moved.empty());
  EXPECT_TRUE(Scheduled(moved));
  const std::string text = ReadWholeFile(log);
  EXPECT_NE(text.find("File left to the uninstaller's move, it is the uninstaller itself: " + own +
                      "\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("End: 0 files not removed, 0 folders not removed, 0 keys not removed; "
                      "restart needed: no; exit code 1\r\n"),
            std::string::npos)
      << text;
}

TEST_F(Removal, UninstallerInTheWindowsDirectoryStays) {
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  const Installation installation = TestInstallation("Windows Folder App");
  const std::string copy =
      std::string(windows) + "\\" +
      VersionedName("velmar-test-" + std::to_string(GetCurrentProcessId()) + ".exe");
  ASSERT_TRUE(WriteWholeFile(
      copy, BuildUninstallerCopy(ReadWholeFile(UninstallerPath()), installation)));
  EXPECT_EQ(RunSilently(copy, " /NOREMOVE"), 1u);
  EXPECT_TRUE(PathExists(copy));
  DeleteFileA(copy.c_str());
}

TEST_F(Removal, SharedFileQuestions) {
  Installation installation = TestInstallation("Shared App");
  installation.messages = {{0, "%s Uninstall"},
                           {1, "Remove %s?"},
                           {3, "Put the replaced files back?"},
                           {4, "Nothing uses %s any more. Remove it?"},
                           {9, "Yes to &all"},
                           {10, "No to a&ll"},
                           {11, "&Yes"},
                           {12, "&No"}};
  const std::string first = dir_.Write("common\\first.dll", "x");
  const std::string second = dir_.Write("common\\second.dll", "x");
  const std::string third = dir_.Write("common\\third.dll", "x");
  const std::string backup = dir_.Write("backup\\gone.dll", "original");
  const std::string target = dir_.Path("common\\gone.dll");
  Count(first, 1);
  sharedValues_.push_back(second);
  Count(third, 0);
  // first twice: the second time the recorded No answers without asking.
  installation.shared = {{first, false}, {first, false}, {second, false}, {third, false}};
  installation.backups = {{backup, target, 0, 0, 0, 0}};
  const std::string copy = Pack(installation);

  Program program;
  HWND dialog = StartConfirmedToSharedFileDialog(program, Quoted(copy));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(WindowText(GetDlgItem(dialog, 1003)),
            "Nothing uses " + first + " any more. Remove it?");
  EXPECT_EQ(ButtonIds(dialog), (std::vector<int>{1007, 1005, 1006, 1008}));
  EXPECT_EQ(WindowText(GetDlgItem(dialog, 1005)), "&Yes");
  EXPECT_EQ(WindowText(GetDlgItem(dialog, 1006)), "&No");
  EXPECT_EQ(WindowText(GetDlgItem(dialog, 1007)), "Yes to &all");
  EXPECT_EQ(WindowText(GetDlgItem(dialog, 1008)), "No to a&ll");
  // Escape and the close box do not end it: one of the four buttons must be pressed.
  PostMessageA(GetDlgItem(dialog, 1005), WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  Sleep(300);
  EXPECT_TRUE(IsWindow(dialog) && IsWindowVisible(dialog));
  PressButton(dialog, 1006);  // No

  // The second listing of first asks nothing; second is asked next.
  HWND next = nullptr;
  WaitUntil(
      [&] {
        HWND found = WaitForSharedFileDialog(program, 100);
        if (found && found != dialog && IsWindowVisible(found)) next = found;
        return next != nullptr;
      },
      15000, 50);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(WindowText(GetDlgItem(next, 1003)), "Nothing uses " + second + " any more. Remove it?");
  PressButton(next, 1007);  // Yes to all: third goes without a question

  HWND question = nullptr;
  WaitUntil(
      [&] {
        for (HWND window : TopWindows(program.Id())) {
          if (MessageBoxText(window) == "Put the replaced files back?") question = window;
        }
        return question != nullptr;
      },
      5000, 50);
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(WindowText(question), installation.applicationName + " Uninstall");
  EXPECT_EQ(ButtonIds(question), (std::vector<int>{IDYES, IDNO}));
  PressButton(question, IDYES);
  EXPECT_EQ(WaitPressingFinish(program), 1u);

  EXPECT_TRUE(PathExists(first));
  EXPECT_EQ(CountOf(first), 0) << "kept after No, with the count 0";
  EXPECT_FALSE(PathExists(second));
  EXPECT_FALSE(PathExists(third));
  EXPECT_EQ(CountOf(third), -1);
  EXPECT_EQ(ReadWholeFile(target), "original") << "the missing target is put back";
  EXPECT_FALSE(PathExists(backup));
  MovedCopy();  // so that the moved copy is cleaned up
}

// Asked to put the backups back, the run copies a backup over its target only where the target
// is missing or still the file the installation left (same last-write time and version).
TEST_F(Removal, BackupsGoBackWhereTheTargetIsUnchanged) {
  Installation installation = TestInstallation("Backup App");
  const auto lastWrite = [](const std::string& path) {
    WIN32_FIND_DATAA found;
    FindClose(FindFirstFileA(path.c_str(), &found));
    return found.ftLastWriteTime;
  };
  struct Target {
    const char* name;
    bool exists, sameTime, sameVersion, restored;
  };
  const Target targets[] = {
      {"missing.dll", false, false, false, true},
      {"unchanged.dll", true, true, true, true},
      {"rewritten.dll", true, false, true, false},
      {"updated.dll", true, true, false, false},
  };
  const std::string installed = ReadWholeFile(ComLibraryPath());  // version 1.2.3.4
  for (const Target& t : targets) {
    const std::string target = dir_.Path(std::string("common\\") + t.name);
    if (t.exists) dir_.Write(std::string("common\\") + t.name, installed);
    const FILETIME time = t.exists ? lastWrite(target) : FILETIME{0, 0};
    installation.backups.push_back(
        {dir_.Write(std::string("backup\\") + t.name, "original"), target,
         t.sameVersion ? 0x00010002u : 0x00010003u, 0x00030004u,
         time.dwHighDateTime, time.dwLowDateTime + (t.sameTime ? 0 : 1)});
  }
  // A target held open cannot be read: it is left as it is, and its backup copy, which may be
  // the only original left, stays.
  const std::string held = dir_.Write("common\\held.dll", installed);
  installation.backups.push_back({dir_.Write("backup\\held.dll", "original"), held, 0, 0, 0, 0});
  // An unchanged target that a program reads and lets nobody write: the copy could not go
  // back, and stays too.
  const std::string unwritable = dir_.Write("common\\unwritable.dll", installed);
  const FILETIME unwritableTime = lastWrite(unwritable);
  installation.backups.push_back({dir_.Write("backup\\unwritable.dll", "original"), unwritable,
                                  0x00010002u, 0x00030004u, unwritableTime.dwHighDateTime,
                                  unwritableTime.dwLowDateTime});
  // Every target existed before the installation: also listed in Files, none is deleted, neither
  // one put back nor one that another program has replaced since.
  for (const Backup& backup : installation.backups) installation.files.push_back(backup.targetPath);
  Program holder, reader;
  ASSERT_TRUE(HoldOpen(holder, held, 20000));
  ASSERT_TRUE(HoldOpen(reader, unwritable, 20000, "read"));
  const std::string copy = Pack(installation);

  const std::string log = dir_.Path("backups.log");
  Program program;
  HWND box = StartConfirmed(program, Quoted(copy) + " /LOG=" + Quoted(log));
  ASSERT_NE(box, nullptr);
  HWND question = nullptr;
  WaitUntil(
      [&] {
        for (HWND window : TopWindows(program.Id())) {
          if (window != box && ClassName(window) == "#32770") question = window;
        }
        return question != nullptr;
      },
      10000, 50);
  ASSERT_NE(question, nullptr);
  PressButton(question, IDYES);
  EXPECT_EQ(WaitPressingFinish(program), 1u);
  holder.Kill();
  reader.Kill();

  for (const Target& t : targets) {
    SCOPED_TRACE(t.name);
    const std::string target = dir_.Path(std::string("common\\") + t.name);
    const std::string now = ReadWholeFile(target);
    EXPECT_TRUE(now == (t.restored ? "original" : installed))
        << (!PathExists(target) ? "gone" : now == "original" ? "put back" : "not put back");
    EXPECT_FALSE(PathExists(dir_.Path(std::string("backup\\") + t.name)));
  }
  for (const std::string& target : {held, unwritable}) {
    SCOPED_TRACE(target);
    EXPECT_TRUE(ReadWholeFile(target) == installed) << (PathExists(target) ? "overwritten" : "gone");
  }
  // The copies that stay are named in the log and counted as files not removed.
  const std::string heldCopy = dir_.Path("backup\\held.dll");
  const std::string unwritableCopy = dir_.Path("backup\\unwritable.dll");
  EXPECT_EQ(ReadWholeFile(heldCopy), "original");
  EXPECT_EQ(ReadWholeFile(unwritableCopy), "original");
  const std::string text = ReadWholeFile(log);
  for (const std::string& line :
       {"Backup not put back, the target could not be read; its copy kept: " + held + " (copy " +
            heldCopy + ")",
        "Backup could not be put back, its copy kept: " + unwritable + " (copy " + unwritableCopy + ")",
        "File kept, a backup's target that was there before the installation: " + held,
        std::string("End: 2 files not removed, 0 folders not removed, 0 keys not removed; "
                    "restart needed: no; exit code 1")}) {
    EXPECT_NE(text.find(line + "\r\n"), std::string::npos) << line << "\n" << text;
  }
  MovedCopy();  // so that the moved copy is cleaned up
}

TEST_F(Removal, NoToAllKeepsEveryUncountedFile) {
  Installation installation = TestInstallation("No All App");
  const std::string first = dir_.Write("common\\first.dll", "x");
  const std::string second = dir_.Write("common\\second.dll", "x");
  Count(first, 1);
  sharedValues_.push_back(second);  // no value at all: asked like a count of 0
  installation.shared = {{first, false}, {second, false}};
  const std::string copy = Pack(installation);

  Program program;
  HWND dialog = StartConfirmedToSharedFileDialog(program, Quoted(copy));
  ASSERT_NE(dialog, nullptr);
  PressButton(dialog, 1008);
  EXPECT_EQ(WaitPressingFinish(program), 1u);
  EXPECT_TRUE(PathExists(first));
  EXPECT_TRUE(PathExists(second));
  EXPECT_EQ(CountOf(first), 0);
  EXPECT_EQ(CountOf(second), 0) << "a value 0 is created for a file that had none";
  MovedCopy();  // so that the moved copy is cleaned up
}

// A count that is not a 4-byte REG_DWORD is no count of 0: the file and its value stay exactly
// as they were. Only a missing value counts as 0.
TEST_F(Removal, SharedCountThatIsNoDwordLeavesTheFileAlone) {
  Installation installation = TestInstallation("Odd Count App");
  struct Case {
    const char* name;
    DWORD type;
    std::string bytes;
  };
  const Case cases[] = {
      {"text.dll", REG_SZ, std::string("1000\0", 5)},
      {"binary8.dll", REG_BINARY, std::string("\x01\0\0\0\0\0\0\0", 8)},
      {"binary4.dll", REG_BINARY, std::string("\x01\0\0\0", 4)},
      {"short-dword.dll", REG_DWORD, std::string("\x01\0", 2)},
      {"long-dword.dll", REG_DWORD, std::string("\x01\0\0\0\0\0\0\0", 8)},
  };
  std::vector<std::string> paths;
  for (const Case& c : cases) {
    const std::string path = dir_.Write(std::string("common\\") + c.name, "x");
    sharedValues_.push_back(path);
    ASSERT_TRUE(SetRegistryValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, path, c.type, c.bytes));
    installation.shared.push_back({path, false});
    paths.push_back(path);
  }
  const std::string counted = dir_.Write("common\\counted.dll", "x");
  const std::string uncounted = dir_.Write("common\\uncounted.dll", "x");
  Count(counted, 1);
  sharedValues_.push_back(uncounted);
  installation.shared.push_back({counted, false});
  installation.shared.push_back({uncounted, false});
  const std::string copy = Pack(installation);
  const std::string log = dir_.Path("odd.log");

  EXPECT_EQ(RunSilently(copy, " /LOG=" + log), 1u);
  std::vector<std::string> expectedLines;
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_TRUE(PathExists(paths[i]));
    EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, paths[i]),
              (RegistryValueData{true, cases[i].type, cases[i].bytes}));
    expectedLines.push_back("Shared file left alone, its count is no 4-byte number: " + paths[i]);
  }
  EXPECT_EQ(LogLinesStarting(log, "Shared file left alone"), expectedLines);
  EXPECT_FALSE(PathExists(counted));
  EXPECT_FALSE(PathExists(uncounted));
  EXPECT_EQ(CountOf(counted), -1);
  MovedCopy();  // so that the moved copy is cleaned up
}

// A shared file that cannot be deleted keeps its count as it was (none stays none) and is
// listed with the files that stay.
TEST_F(Removal, SharedFileThatCannotBeDeletedKeepsItsCount) {
  Installation installation = TestInstallation("Held Shared App");
  const std::string counted = dir_.Write("common\\held.dll", "x");
  const std::string uncounted = dir_.Write("common\\held-uncounted.dll", "x");
  Count(counted, 1);
  sharedValues_.push_back(uncounted);
  Program holdCounted, holdUncounted;
  ASSERT_TRUE(HoldOpen(holdCounted, counted, 20000));
  ASSERT_TRUE(HoldOpen(holdUncounted, uncounted, 20000));
  installation.shared = {{counted, false}, {uncounted, false}};
  const std::string copy = Pack(installation);
  const std::string log = dir_.Path("held.log");

  EXPECT_EQ(RunSilently(copy, " /NOREMOVE /LOG=" + log), 1u);
  holdCounted.Kill();
  holdUncounted.Kill();
  EXPECT_TRUE(PathExists(counted));
  EXPECT_TRUE(PathExists(uncounted));
  EXPECT_EQ(CountOf(counted), 1);
  EXPECT_FALSE(RegistryValueExists(HKEY_LOCAL_MACHINE, kSharedDllsKey, uncounted));
  EXPECT_FALSE(Scheduled(counted));
  EXPECT_EQ(LogLinesStarting(log, "Shared file"),
            (std::vector<std::string>{"Shared file could not be removed, its count kept: " + counted,
                                      "Shared file could not be removed, its count kept: " + uncounted}));
  EXPECT_EQ(LogLinesStarting(log, "End:"),
            std::vector<std::string>{"End: 2 files not removed, 0 folders not removed, 0 keys not "
                                     "removed; restart needed: no; exit code 1"});
  MovedCopy();  // so that the moved copy is cleaned up
}

// A server program is waited for after "/unregserver", so that its file can go once it ends.
// A server whose unregistration cannot run (a file that is no library) stays with its count.
TEST_F(Removal, ComServersGoOnlyOnceUnregistered) {
  Installation installation = TestInstallation("Com Server App");
  const std::string server = dir_.Write("common\\slow server.exe", ReadWholeFile(ComServerPath()));
  dir_.Write("common\\slow server.exe.hold", "1500");
  const std::string noLibrary = dir_.Write("common\\broken.dll", "not a library");
  Count(server, 1);
  Count(noLibrary, 1);
  installation.shared = {{server, true}, {noLibrary, true}};
  const std::string copy = Pack(installation);
  const std::string log = dir_.Path("com.log");

  EXPECT_EQ(RunSilently(copy, " /LOG=" + log), 1u);
  EXPECT_EQ(ReadWholeFile(server + ".log").substr(0, server.size() + 15),
            "\"" + server + "\" /unregserver");
  EXPECT_FALSE(PathExists(server));
  EXPECT_EQ(CountOf(server), -1);
  EXPECT_TRUE(PathExists(noLibrary));
  EXPECT_EQ(CountOf(noLibrary), 1);
  EXPECT_EQ(LogLinesStarting(log, "Shared"),
            (std::vector<std::string>{
                "Shared COM server unregistered: " + server, "Shared file removed: " + server,
                "Shared COM server could not be unregistered, its file and count kept: " + noLibrary}));
  MovedCopy();  // so that the moved copy is cleaned up
}

// The COM libraries that unregistration needs come from the system directory: libraries of
// their names beside the uninstaller, which often runs as a copy in a folder that others can
// write to, are never loaded.
TEST_F(Removal, ComLibrariesComeFromTheSystemNotFromBesideTheUninstaller) {
  Installation installation = TestInstallation("Planted Com App");
  const std::string library = dir_.Write("common\\server.dll", ReadWholeFile(ComLibraryPath()));
  const std::string types = dir_.Write("common\\types.tlb", ReadWholeFile(ComTypesPath()));
  Count(library, 1);
  Count(types, 1);
  installation.shared = {{library, true}, {types, true}};
  const std::string planted = ReadWholeFile(PlantedLibraryPath());
  ASSERT_FALSE(planted.empty());
  std::vector<std::string> plantedPaths;
  for (const char* name : {"OLE32.dll", "OLEAUT32.dll"}) {
    plantedPaths.push_back(dir_.Write(std::string("planted\\") + name, planted));
  }
  // Windows takes a library of that name from the program's folder before its own; Wine
  // prefers its own unless told otherwise, as it is told here for this copy alone.
  const std::string copy = Pack(installation, "planted");
  const std::string copyName = copy.substr(copy.rfind('\\') + 1);
  const ScratchKey overrides(HKEY_CURRENT_USER, WineAppDefaultsKey(copyName) + "\\DllOverrides");
  for (const char* name : {"ole32", "oleaut32"}) {
    ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, overrides.Path(), name, "native,builtin"));
  }
  const std::string log = dir_.Path("planted.log");

  EXPECT_EQ(RunSilently(copy, " /LOG=" + log), 1u);
  for (const std::string& path : plantedPaths) EXPECT_FALSE(PathExists(path + ".loaded")) << path;
  EXPECT_TRUE(PathExists(library + ".log")) << "DllUnregisterServer was not called";
  EXPECT_EQ(LogLinesStarting(log, "Shared"),
            (std::vector<std::string>{
                "Shared COM server unregistered: " + library, "Shared file removed: " + library,
                "Shared COM server unregistered: " + types, "Shared file removed: " + types}));
  MovedCopy();  // so that the moved copy is cleaned up
}

}  // namespace
