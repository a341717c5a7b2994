// The operations that the removal passes call: versions, recorded answers, full paths,
// deletion at restart through wininit.ini, and COM server unregistration.
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

#include "engine/com_server.h"
#include "engine/file_version.h"
#include "engine/preview_changes.h"
#include "engine/restart_deletion.h"
#include "engine/run_log.h"
#include "engine/shared_files.h"
#include "foundation/file_utils.h"
#include "support/byte_string_helpers.h"
#include "support/file_holding.h"
#include "support/host_paths.h"
#include "support/registry_state.h"
#include "support/robot.h"
#include "support/scratch_dir.h"
#include "support/swapped_changes.h"
#include "support/swapped_seam.h"
#include "support/waiting.h"

namespace {

TEST(CompareVersions, PartsCompareInOrderAsUnsignedNumbers) {
  struct Case {
    const char* why;
    uint32_t aMS, aLS, bMS, bLS;
    int result;
  };
  const Case cases[] = {
      {"1.2.3.4 against 1.2.3.4", 0x00010002, 0x00030004, 0x00010002, 0x00030004, 0},
      {"1.2.3.4 against 1.3.0.0", 0x00010002, 0x00030004, 0x00010003, 0x00000000, 1},
      {"1.2.3.4 against 1.2.3.3", 0x00010002, 0x00030004, 0x00010002, 0x00030003, -1},
      {"2.0.0.0 against 1.65535.65535.65535", 0x00020000, 0, 0x0001FFFF, 0xFFFFFFFF, -1},
      {"32767.65535.0.0 against 32768.0.0.0", 0x7FFFFFFF, 0, 0x80000000, 0, 1},
      {"0.0.1.0 against 0.0.0.65535", 0, 0x00010000, 0, 0x0000FFFF, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(CompareVersions(c.aMS, c.aLS, c.bMS, c.bLS), c.result);
  }
}

TEST(ReadFileVersion, FixedFileVersionOrUntouchedOutputs) {
  uint32_t ms = 0xBDBDBDBD, ls = 0xBDBDBDBD;
  EXPECT_EQ(ReadFileVersion(ComLibraryPath().c_str(), ms, ls), VersionRead);
  EXPECT_EQ(ms, 0x00010002u) << "the file version, not the product version 9.9.9.9";
  EXPECT_EQ(ls, 0x00030004u);

  for (const std::string& path : {ProbePath(), std::string("C:\\no\\such\\file.dll")}) {
    SCOPED_TRACE(path);
    ms = ls = 0xBDBDBDBD;
    EXPECT_EQ(ReadFileVersion(path.c_str(), ms, ls), VersionMissing);
    EXPECT_EQ(ms, 0xBDBDBDBDu);
    EXPECT_EQ(ls, 0xBDBDBDBDu);
  }
}

TEST(FindRecordedAnswer, FirstExactMatchOfTheWholePath) {
  const ByteString decisions =
      Make("C:\\Shared\\a.dll1\r\nC:\\Shared\\b.dll2\r\nC:\\Shared\\a.dll2");
  struct Case {
    const char* path;
    int answer;
  };
  const Case cases[] = {
      {"C:\\Shared\\b.dll", AnswerRemove},
      {"C:\\Shared\\a.dll", AnswerKeep},  // the first line for the path counts
      {"C:\\SHARED\\B.DLL", AnswerNone},  // letter case matters
      {"C:\\Shared\\a.dl", AnswerNone},   // a prefix of a recorded path
      {"C:\\Shared\\a.dll1", AnswerNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FindRecordedAnswer(decisions, ByteString(c.path)), c.answer);
  }
  EXPECT_EQ(FindRecordedAnswer(ByteString(), ByteString("C:\\Shared\\a.dll")), AnswerNone);
}

TEST(IsFullPath, DriveOrServerShare) {
  struct Case {
    const char* path;
    bool full;
  };
  const Case cases[] = {
      {"C:\\a.txt", true},      {"z:\\", true},          {"\\\\server\\share\\a", true},
      {"", false},              {"a.txt", false},        {"\\a.txt", false},
      {"C:a.txt", false},       {"C:", false},           {"1:\\a", false},
      {"\\\\server", false},    {"\\\\\\share\\a", false}, {"\\\\server\\share", false},
      {"\\\\server\\\\a", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsFullPath(ByteString(c.path)), c.full);
  }
}

// wininit.ini in a scratch folder that stands in for the Windows directory, and a delayed move
// that the system refuses, as Windows 95 does, or as an NT-family system may.
class RestartDeletion : public testing::Test {
protected:
  static std::string& WindowsDirectory() {
    static std::string directory;
    return directory;
  }
  static std::vector<std::string>& Moves() {
    static std::vector<std::string> moves;
    return moves;
  }
  static BOOL WINAPI RefuseMove(const char* path) {
    Moves().push_back(path);
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  static BOOL WINAPI AcceptMove(const char* path) {
    RefuseMove(path);
    return TRUE;
  }
  static UINT WINAPI ScratchWindows(LPSTR buffer, UINT size) {
    lstrcpynA(buffer, WindowsDirectory().c_str(), static_cast<int>(size));
    return static_cast<UINT>(WindowsDirectory().size());
  }

  void SetUp() override {
    WindowsDirectory() = dir_.Path("windows");
    dir_.MakeDir("windows");
    Moves().clear();
    changes_.system.scheduleAtRestart = RefuseMove;
  }

  // A file to schedule, and its short path as the system gives it.
  std::string File(const std::string& name) {
    const std::string path = dir_.Write("Long Folder Name\\" + name, "x");
    char shortPath[MAX_PATH] = {0};
    GetShortPathNameA(path.c_str(), shortPath, MAX_PATH);
    shortPaths_[path] = shortPath;
    return path;
  }
  std::string Entry(const std::string& path) { return "NUL=" + shortPaths_[path]; }
  bool Schedule(const std::string& path) { return ScheduleDeleteAtRestart(ByteString(path.c_str())); }
  std::string IniPath() { return dir_.Path("windows\\wininit.ini"); }
  std::string Ini() { return dir_.Read("windows\\wininit.ini"); }
  void WriteIni(const std::string& bytes) { dir_.Write("windows\\wininit.ini", bytes); }
  // Schedules the paths with a run log open; returns the log.
  std::string LoggedSchedule(const std::vector<std::string>& paths, std::vector<bool>& results) {
    const std::string log = dir_.Path("restart.log");
    EXPECT_TRUE(OpenRunLog(log.c_str()));
    for (const std::string& path : paths) results.push_back(Schedule(path));
    CloseRunLog();
    return ReadWholeFile(log);
  }

  ScratchDir dir_{"restart-deletion"};
  std::map<std::string, std::string> shortPaths_;
  // A test may set the seams again: each is put back as it was before the test.
  SwappedChanges changes_;
  const SwappedSeam<decltype(WindowsDirectorySource)> windows_{WindowsDirectorySource,
                                                               ScratchWindows};
  const SwappedSeam<decltype(NewFileWrite)> write_{NewFileWrite, NewFileWrite};
};

// This test program runs as an NT-family system: there a refused delayed move is final.
TEST_F(RestartDeletion, DelayedMoveOnTheNtFamily) {
  const std::string a = File("a.dll");
  changes_.system.scheduleAtRestart = AcceptMove;
  EXPECT_TRUE(Schedule(a));
  EXPECT_EQ(Moves(), std::vector<std::string>{a});
  EXPECT_FALSE(PathExists(IniPath()));

  // Refused: wininit.ini, which the system never reads, is neither started nor changed.
  changes_.system.scheduleAtRestart = RefuseMove;
  std::vector<bool> results;
  EXPECT_EQ(LoggedSchedule({a}, results),
            "Deletion at restart could not be scheduled, the delayed move was refused: " + a +
                "\r\n");
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_FALSE(PathExists(IniPath()));
  WriteIni("[Rename]\r\n");
  EXPECT_FALSE(Schedule(a));
  EXPECT_EQ(Ini(), "[Rename]\r\n");
}

// Wine reports Windows 98 to a program named in AppDefaults with that version, read when a
// process starts: the tests of this suite run in a copy of this program under such a name
// (RestartDeletion.OnWindows98), and are skipped in the program itself.
const char kWindows98Child[] = "VELMAR_RESTART_WIN98_CHILD";

class RestartDeletionOnWindows98 : public RestartDeletion {
protected:
  void SetUp() override {
    if (!getenv(kWindows98Child)) GTEST_SKIP() << "runs in RestartDeletion.OnWindows98";
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_TRUE(GetVersionExA(&version));
    ASSERT_EQ(version.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS));
    RestartDeletion::SetUp();
  }
};

TEST_F(RestartDeletion, OnWindows98) {
  if (getenv(kWindows98Child)) GTEST_SKIP();
  const std::string name = "velmar_restart_win98.exe";
  const ScratchKey appDefaults(HKEY_CURRENT_USER, WineAppDefaultsKey(name));
  char own[MAX_PATH] = {0};
  GetModuleFileNameA(nullptr, own, MAX_PATH);
  ASSERT_TRUE(CopyFileA(own, dir_.Path(name).c_str(), FALSE));
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, appDefaults.Path(), "Version", "win98"));
  const std::string report = dir_.Path("report.xml");
  SetEnvironmentVariableA(kWindows98Child, "1");
  Program program;
  const bool started = program.Start("\"" + dir_.Path(name) +
                                     "\" --gtest_filter=RestartDeletionOnWindows98.* "
                                     "--gtest_output=xml:" + report);
  SetEnvironmentVariableA(kWindows98Child, nullptr);
  DWORD exitCode = 99;
  ASSERT_TRUE(started && program.Wait(60000, exitCode));
  const std::string xml = ReadWholeFile(report);
  EXPECT_EQ(exitCode, 0u) << xml;
  EXPECT_NE(xml.find("failures=\"0\""), std::string::npos) << xml;
  EXPECT_EQ(xml.find("tests=\"0\""), std::string::npos) << "no test ran as Windows 98";
  EXPECT_NE(xml.find("skipped=\"0\""), std::string::npos) << xml;
}

TEST_F(RestartDeletionOnWindows98, RefusedMoveStartsWininitAndLaterCallsAddBelowTheHeader) {
  const std::string a = File("first file.dll"), b = File("second.dll");
  EXPECT_TRUE(Schedule(a));
  EXPECT_EQ(Moves().size(), 1u);
  EXPECT_NE(Entry(a), "NUL=" + a) << "the entry names the short path";
  EXPECT_EQ(Ini(), "[Rename]\r\n" + Entry(a));
  EXPECT_TRUE(Schedule(b));
  EXPECT_EQ(Ini(), "[Rename]\r\n" + Entry(b) + "\r\n" + Entry(a));
  EXPECT_TRUE(Schedule(a));
  EXPECT_EQ(Ini(), "[Rename]\r\n" + Entry(b) + "\r\n" + Entry(a)) << "no second entry";
}

TEST_F(RestartDeletionOnWindows98, FileWithoutAShortPathWritesNoEntry) {
  // The system gives no short path for a file that is gone; an entry would name no file.
  const std::string gone = dir_.Path("Long Folder Name\\gone.dll");
  const std::string a = File("a.dll");
  std::vector<bool> results;
  const std::string log = LoggedSchedule({gone, a, gone}, results);
  EXPECT_EQ(results, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(Ini(), "[Rename]\r\n" + Entry(a)) << "without a file and with one";
  const std::string noShortPath = "Deletion at restart could not be scheduled, no short path: " +
                                  gone + "\r\n";
  EXPECT_EQ(log, noShortPath + "Deletion at restart scheduled in wininit.ini: " + a + "\r\n" +
                     noShortPath);
}

TEST_F(RestartDeletionOnWindows98, ExistingWininitFiles) {
  const std::string a = File("a.dll");
  struct Case {
    const char* why;
    std::string before, after;
  };
  const std::string entry = Entry(a);
  const Case cases[] = {
      {"header in capitals", "[RENAME]\r\nNUL=C:\\OLD.TMP\r\n",
       "[RENAME]\r\n" + entry + "\r\nNUL=C:\\OLD.TMP\r\n"},
      {"no rename section", "[Other]\r\nx=1\r\n",
       "[Other]\r\nx=1\r\n\r\n[Rename]\r\n" + entry + "\r\n"},
      {"no rename section, no final CR LF", "[Other]", "[Other]\r\n[Rename]\r\n" + entry + "\r\n"},
      {"two headers", "[Rename]\r\nNUL=C:\\X\r\n[rename]\r\nNUL=C:\\Y\r\n",
       "[Rename]\r\nNUL=C:\\X\r\n[rename]\r\n" + entry + "\r\nNUL=C:\\Y\r\n"},
      {"entry already there", "[Rename]\r\n" + entry + "\r\n", "[Rename]\r\n" + entry + "\r\n"},
      {"entry before the header does not count", entry + "\r\n[Rename]\r\n",
       entry + "\r\n[Rename]\r\n" + entry + "\r\n"},
      {"header on the last line without CR LF", "x=1\r\n[Rename]",
       "x=1\r\n[Rename]\r\n" + entry + "\r\n"},
      {"empty file", "", "[Rename]\r\n" + entry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    WriteIni(c.before);
    EXPECT_TRUE(Schedule(a));
    EXPECT_EQ(Ini(), c.after);
  }
}

// A run's leftovers are scheduled together: wininit.ini is read once and written once, and
// ends as one entry after another would leave it.
TEST_F(RestartDeletionOnWindows98, LeftoversOfARunEndAsEntryAfterEntry) {
  const std::string own = File("uninstall.exe"), a = File("a.dll"), b = File("b.dll");
  const std::string gone = dir_.Path("Long Folder Name\\gone.dll");
  const std::string list = a + "\r\n" + gone + "\r\nC:\r\n" + b + "\r\n" + a + "\r\n";
  const std::string starts[] = {"", "x=1\r\n[Rename]\r\nNUL=C:\\OLD\r\n[rename]", "[Other]"};
  for (const std::string& start : starts) {
    SCOPED_TRACE(start);
    DeleteFileA(IniPath().c_str());
    if (!start.empty()) WriteIni(start);
    for (const std::string& path : {own, a, gone, b, a}) Schedule(path);
    const std::string oneByOne = Ini();
    DeleteFileA(IniPath().c_str());
    if (!start.empty()) WriteIni(start);
    const ByteString ownPath(own.c_str());
    EXPECT_TRUE(ScheduleDeletesAtRestart(&ownPath, Make(list)));
    EXPECT_EQ(Ini(), oneByOne);
  }
  // The uninstaller's own file does not make a restart needed; a refused list does not either.
  DeleteFileA(IniPath().c_str());
  const ByteString ownPath(own.c_str());
  EXPECT_FALSE(ScheduleDeletesAtRestart(&ownPath, Make(gone + "\r\n")));
  EXPECT_EQ(Ini(), "[Rename]\r\n" + Entry(own));
  EXPECT_FALSE(ScheduleDeletesAtRestart(nullptr, Make("")));
}

// A wininit.ini that cannot be read whole may hold other programs' entries: it is left as it
// is, and the deletion is not scheduled.
TEST_F(RestartDeletionOnWindows98, UnreadableWininitIsLeftAlone) {
  const std::string a = File("a.dll");
  const std::string before = "[Rename]\r\nNUL=C:\\OTHER.TMP\r\n";
  WriteIni(before);
  Program holder;
  ASSERT_TRUE(HoldOpen(holder, IniPath(), 20000));
  std::vector<bool> results;
  const std::string log = LoggedSchedule({a}, results);
  holder.Kill();
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_EQ(Ini(), before);
  EXPECT_EQ(log, "Deletion at restart could not be scheduled, wininit.ini could not be read: " +
                     a + "\r\n");

  // A folder of that name cannot be read either.
  DeleteFileA(IniPath().c_str());
  dir_.MakeDir("windows\\wininit.ini");
  EXPECT_FALSE(Schedule(a));
  EXPECT_EQ(GetFileAttributesA(IniPath().c_str()) & FILE_ATTRIBUTE_DIRECTORY,
            static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
}

// The new wininit.ini that a full disk leaves short, whose first bytes or none are written.
int HalfWritten(const ByteString& contents, const char* path) {
  ByteString half(contents);
  half.SetLength(contents.Length() / 2);
  half.WriteToFile(path, CREATE_NEW);
  return FileWrittenShort;
}
int NothingWritten(const ByteString&, const char* path) {
  ByteString().WriteToFile(path, CREATE_NEW);
  return FileWrittenShort;
}

// A new wininit.ini that is not written whole does not take the old one's place: the entries
// of other programs stay byte for byte, no other file is left in the Windows directory, and
// the run's entries are not scheduled, so that no restart is needed for them.
TEST_F(RestartDeletionOnWindows98, ShortWriteLeavesWininitAsItWas) {
  const std::string a = File("a.dll"), b = File("b.dll");
  const std::string before = "[Rename]\r\nNUL=C:\\OTHER.TMP\r\nNUL=C:\\OTHER2.TMP\r\n";
  const std::string notWritten = "Deletion at restart could not be scheduled, wininit.ini not written: ";
  const struct {
    const char* what;
    int (*write)(const ByteString&, const char*);
  } writes[] = {{"a write that stops after some bytes", HalfWritten},
                {"a full disk", NothingWritten}};
  for (const auto& w : writes) {
    for (bool hadFile : {true, false}) {
      SCOPED_TRACE(std::string(w.what) + (hadFile ? "" : ", no wininit.ini before"));
      DeleteFileA(IniPath().c_str());
      if (hadFile) WriteIni(before);
      NewFileWrite = w.write;
      const std::string log = dir_.Path("restart.log");
      ASSERT_TRUE(OpenRunLog(log.c_str()));
      EXPECT_FALSE(ScheduleDeletesAtRestart(nullptr, Make(a + "\r\n" + b + "\r\n")))
          << "a restart would be offered";
      CloseRunLog();
      NewFileWrite = write_.Saved();
      EXPECT_EQ(ReadWholeFile(log), notWritten + a + "\r\n" + notWritten + b + "\r\n");
      EXPECT_EQ(FilesIn(dir_.Path("windows\\")),
                hadFile ? (std::map<std::string, std::string>{{"wininit.ini", before}})
                        : (std::map<std::string, std::string>{}));
    }
  }
  // Written whole, it takes the place, and it is the only file there.
  WriteIni(before);
  EXPECT_TRUE(ScheduleDeletesAtRestart(nullptr, Make(a + "\r\n")));
  EXPECT_EQ(FilesIn(dir_.Path("windows\\")),
            (std::map<std::string, std::string>{
                {"wininit.ini", "[Rename]\r\n" + Entry(a) + "\r\nNUL=C:\\OTHER.TMP\r\nNUL=C:\\OTHER2.TMP\r\n"}}));
}

// Each COM test works on copies in a scratch folder, where the servers leave their logs.
class ComServers : public testing::Test {
protected:
  void SetUp() override {
    GetCurrentDirectoryA(MAX_PATH, saved_);
    SetCurrentDirectoryA(dir_.Path("").c_str());
  }
  void TearDown() override { SetCurrentDirectoryA(saved_); }

  std::string Copy(const std::string& from, const std::string& name) {
    const std::string path = dir_.Write("servers\\" + name, ReadWholeFile(from));
    return path;
  }
  std::string CurrentDirectory() {
    char directory[MAX_PATH] = {0};
    GetCurrentDirectoryA(MAX_PATH, directory);
    return directory;
  }
  std::string WaitForLog(const std::string& path) {
    WaitUntil([&] { return PathExists(path + ".log"); }, 5000, 50);
    Sleep(50);  // time for the log's last write
    return ReadWholeFile(path + ".log");
  }

  ScratchDir dir_{"com-servers"};
  char saved_[MAX_PATH] = {0};
};

TEST_F(ComServers, LibrariesAreAskedToUnregisterInTheirFolder) {
  const std::string before = CurrentDirectory();
  // The extension runs from the last "." of the whole path, so a dot in a folder's name
  // makes a file without one a library too. That very file is loaded, never a "server.dll"
  // beside it that the system would pick for a name without an extension.
  for (const char* path : {"servers\\lib.dll", "servers\\control.OCX", "App.Dir\\server"}) {
    SCOPED_TRACE(path);
    const std::string library = dir_.Write(path, ReadWholeFile(ComLibraryPath()));
    const std::string other = dir_.Write(std::string(path) + ".dll", ReadWholeFile(ComLibraryPath()));
    UnregisterComServer(library.c_str());
    EXPECT_EQ(ReadWholeFile(library + ".log"), library.substr(0, library.rfind('\\')));
    EXPECT_FALSE(PathExists(other + ".log")) << "another library was asked to unregister";
    EXPECT_EQ(CurrentDirectory(), before);
  }
  // A library without the export, and a file that is no library, are loaded and let go.
  const std::string noExport = Copy(ProbePath(), "plain.dll");
  UnregisterComServer(noExport.c_str());
  UnregisterComServer(dir_.Write("servers\\text.dll", "not a library").c_str());
  EXPECT_EQ(CurrentDirectory(), before);
}

// The uninstaller limits the search for libraries to the system directory at its start; a
// server library still finds the libraries of its own folder that it imports.
TEST_F(ComServers, LibraryFindsWhatItImportsFromItsOwnFolder) {
  const std::string server = Copy(ComDependentPath(), "dependent.dll");
  Copy(ComHelperPath(), "com_helper.dll");
  RestrictLibrarySearch();
  const bool unregistered = UnregisterComServer(server.c_str());
  typedef BOOL(WINAPI * SetDefaultDirectoriesFunction)(DWORD);
  const auto setDefault = reinterpret_cast<SetDefaultDirectoriesFunction>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("KERNEL32.DLL"), "SetDefaultDllDirectories")));
  if (setDefault) setDefault(0x1000);  // LOAD_LIBRARY_SEARCH_DEFAULT_DIRS, for the later tests
  EXPECT_TRUE(unregistered);
  EXPECT_EQ(ReadWholeFile(server + ".log"), "7");
}

TEST_F(ComServers, ServerProgramsGetUnregserverInTheirFolderAndAreWaitedFor) {
  const std::string before = CurrentDirectory();
  const std::string server = Copy(ComServerPath(), "server.EXE");
  dir_.Write("servers\\server.EXE.hold", "700");  // the server takes a moment to end
  EXPECT_TRUE(UnregisterComServer(server.c_str()));
  EXPECT_EQ(CurrentDirectory(), before);
  EXPECT_EQ(ReadWholeFile(server + ".log"),
            "\"" + server + "\" /unregserver\n" + dir_.Path("servers"))
      << "the server had not ended when the call returned";
}

// The wait has a limit: a server that goes on running is left to itself, and as its outcome is
// not known, the call is false for it and the log says that it did not end.
TEST_F(ComServers, ServerProgramThatDoesNotEndIsNotWaitedForLonger) {
  const std::string server = Copy(ComServerPath(), "hanging.exe");
  const std::string hold = dir_.Write("servers\\hanging.exe.hold", "120000");
  const SwappedSeam<unsigned long> wait(ServerProgramWait, 300);
  const std::string log = dir_.Path("com.log");
  ASSERT_TRUE(OpenRunLog(log.c_str()));
  EXPECT_FALSE(UnregisterComServer(server.c_str()));
  CloseRunLog();
  EXPECT_FALSE(PathExists(server + ".log")) << "the server ended before the call returned";
  EXPECT_EQ(ReadWholeFile(log), "COM server did not end in time: " + server + "\r\n");
  DeleteFileA(hold.c_str());  // lets it end
  EXPECT_NE(WaitForLog(server), "");
}

// The call tells whether the unregistration ran; the caller keeps a file whose did not.
TEST_F(ComServers, UnregistrationThatCouldNotRunIsReported) {
  // A server program whose quoted command line with "/unregserver" would not fit 260 bytes.
  const std::string longName = std::string(250 - dir_.Path("servers\\").size(), 'n') + ".exe";
  const std::string longServer = Copy(ComServerPath(), longName);
  ASSERT_TRUE(PathExists(longServer));
  EXPECT_FALSE(UnregisterComServer(longServer.c_str()));
  const struct {
    std::string path;
    bool ran;
  } cases[] = {
      {Copy(ComLibraryPath(), "lib.dll"), true},
      {dir_.Write("servers\\text.dll", "not a library"), false},
      {Copy(ProbePath(), "plain.dll"), false},  // loads, but exports no DllUnregisterServer
      {dir_.Path("servers\\missing.dll"), false},
      {dir_.Write("servers\\text.tlb", "not a type library"), false},
      {Copy(ComLibraryPath(), "README"), false},
      {dir_.Path("servers\\missing.exe"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(UnregisterComServer(c.path.c_str()), c.ran);
  }
  Sleep(200);
  EXPECT_FALSE(PathExists(longServer + ".log"));
}

TEST_F(ComServers, TypeLibrariesAreUnregistered) {
  const std::string types = Copy(ComTypesPath(), "types.TLB");
  const char* key = "TypeLib\\{5F3A1C2E-8B4D-4E6F-9A01-23456789ABCD}";
  std::wstring wide(types.begin(), types.end());
  ITypeLib* library = nullptr;
  ASSERT_EQ(LoadTypeLibEx(wide.c_str(), REGKIND_REGISTER, &library), S_OK);
  library->Release();
  HKEY opened;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &opened), ERROR_SUCCESS);
  RegCloseKey(opened);

  const std::string before = CurrentDirectory();
  UnregisterComServer(types.c_str());
  EXPECT_EQ(CurrentDirectory(), before);
  EXPECT_NE(RegOpenKeyExA(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &opened), ERROR_SUCCESS)
      << "the type library is still registered";
}

// A preview loads and runs nothing: it reads the head of the file, as the unregistration would
// take it.
TEST_F(ComServers, PreviewTellsByTheFileWhetherTheUnregistrationCouldRun) {
  // "MZ", the signature's offset (64) in the last four of the first 64 bytes, then signature.
  const std::string image = "MZ" + std::string(58, '\0') + std::string("\x40\0\0\0", 4);
  const struct {
    std::string path;
    bool ran;
  } cases[] = {
      {Copy(ComLibraryPath(), "lib.dll"), true},
      {Copy(ComTypesPath(), "types.tlb"), true},
      {Copy(ComTypesPath(), "types.dll"), false},  // a type library is no library
      {dir_.Write("servers\\made.dll", image + std::string("PE\0\0", 4)), true},
      {dir_.Write("servers\\other.dll", image + std::string("NE\0\0", 4)), false},
      {dir_.Write("servers\\cut.dll", image.substr(0, 63)), false},
      {dir_.Write("servers\\ms.tlb", "MS"), false},
      {dir_.Write("servers\\text.dll", "not a library"), false},
      {dir_.Path("servers\\missing.dll"), false},
      {Copy(ComLibraryPath(), "README"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(PreviewChanges.unregisterComServer(c.path.c_str()), c.ran);
  }
  EXPECT_FALSE(PathExists(dir_.Path("servers\\lib.dll.log"))) << "the preview loaded a library";
}

TEST_F(ComServers, PathWithoutADotDoesNothing) {
  const std::string before = CurrentDirectory();
  const std::string readme = Copy(ComLibraryPath(), "README");
  UnregisterComServer(readme.c_str());
  EXPECT_FALSE(PathExists(readme + ".log"));
  EXPECT_EQ(CurrentDirectory(), before);
}

}  // namespace
