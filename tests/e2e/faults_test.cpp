// Faults of the file system and the system around a removal, end to end: real uninstaller
// copies run silently on items that cannot go, or go only in part, and what they leave. Every
// case puts sentinels beside its items (files and folders with neighbouring names, keys and
// values beside the recorded ones) and checks that each of them is still there, byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e/windows_version.h"
#include "support/file_holding.h"
#include "support/host_paths.h"
#include "support/registry_state.h"
#include "support/robot.h"
#include "support/scratch_dir.h"
#include "support/uninstaller_copies.h"
#include "support/waiting.h"
#include "block/block_format.h"
#include "block/block_writer.h"

namespace {

// A run that hangs on a fault fails here instead of holding up the suite. It is well above the
// ten seconds that a run waits for a COM server program.
const DWORD kBoundedRun = 30000;

// Paths past MAX_PATH exist only through the wide functions with the "\\?\" prefix.
std::wstring Extended(const std::string& path) {
  return L"\\\\?\\" + std::wstring(path.begin(), path.end());
}
bool MakeLongFile(const std::string& path) {
  HANDLE file = CreateFileW(Extended(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  WriteFile(file, "long", 4, &written, nullptr);
  CloseHandle(file);
  return true;
}
bool LongExists(const std::string& path) {
  return GetFileAttributesW(Extended(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}
void RemoveLong(const std::string& path) {
  if (!DeleteFileW(Extended(path).c_str())) RemoveDirectoryW(Extended(path).c_str());
}

// A name with letters outside ASCII in the code page the programs run with: Latin-1 letters,
// Cyrillic, or Shift JIS whose second bytes are backslashes (0x5C).
std::string NonAsciiName() {
  switch (GetACP()) {
    case 1251: return "\xD3\xE4\xE0\xEB\xE5\xED\xE8\xE5";
    case 932: return "\x95\x5C\x8E\xA6\x83\x5C\x83\x74\x83\x67";
    default: return "Caf\xE9 \xC4pfel \xF6l";
  }
}

// Files, folders and registry entries that no run may touch, with their contents.
class Sentinels {
public:
  Sentinels() = default;
  Sentinels(const Sentinels&) = delete;
  Sentinels& operator=(const Sentinels&) = delete;
  ~Sentinels() {
    for (const KeyPlace& key : keys_) DeleteRegistryTree(key.root, key.path);
  }
  void File(const std::string& path) {
    const std::string bytes = "sentinel " + path;
    ASSERT_TRUE(WriteWholeFile(path, bytes)) << path;
    files_.push_back({path, bytes});
  }
  void Folder(const std::string& path) {
    CreateDirectoryA(path.c_str(), nullptr);
    folders_.push_back(path);
    File(path + "\\inside.txt");
  }
  // A value beside a recorded one, in a key that stays.
  void Value(HKEY root, const std::string& key, const std::string& name) {
    ASSERT_TRUE(SetRegistryString(root, key, name, "sentinel"));
    values_.push_back({root, key, name});
  }
  // A key beside a recorded one, with a value of its own; removed again at the end.
  void Key(HKEY root, const std::string& key) {
    keys_.push_back({root, key});
    Value(root, key, "sentinel");
  }
  void ExpectUntouched() const {
    for (const auto& file : files_) {
      EXPECT_EQ(ReadWholeFile(file.first), file.second) << "sentinel file " << file.first;
    }
    for (const std::string& folder : folders_) EXPECT_TRUE(PathExists(folder)) << folder;
    for (const Entry& value : values_) {
      EXPECT_EQ(ReadRegistryValue(value.root, value.key, value.name),
                (RegistryValueData{true, REG_SZ, std::string("sentinel", 9)}))
          << "sentinel value " << value.key << "\\" << value.name;
    }
  }

private:
  struct KeyPlace {
    HKEY root;
    std::string path;
  };
  struct Entry {
    HKEY root;
    std::string key, name;
  };
  std::vector<std::pair<std::string, std::string>> files_;
  std::vector<std::string> folders_;
  std::vector<KeyPlace> keys_;
  std::vector<Entry> values_;
};

class Faults : public testing::Test {
protected:
  void TearDown() override {
    for (const std::string& path : longPaths_) RemoveLong(path);
    for (const std::string& name : sharedValues_) {
      DeleteRegistryValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, name);
    }
    ForgetPendingDeletions(dir_.Path(""));
    for (const std::string& moved : moved_) {
      ForgetPendingDeletions(moved);
      DeleteFileA(moved.c_str());
    }
  }

  std::string Pack(const Installation& installation, const std::string& name) {
    return PackUninstaller(dir_, VersionedName(name), installation);
  }
  // Runs the copy silently with a log; the log's lines, without the header.
  std::vector<std::string> RunLogged(const std::string& copy, const std::string& log,
                                     DWORD expectedExit = 1, const std::string& options = "",
                                     const std::string& currentDirectory = "") {
    DWORD exitCode = 99;
    EXPECT_TRUE(RunIn(Quoted(copy) + " /SILENT /LOG=" + Quoted(log) + options, currentDirectory,
                      exitCode))
        << "the run did not end in time";
    EXPECT_EQ(exitCode, expectedExit);
    std::vector<std::string> lines = ReadLines(log);
    if (!lines.empty()) lines.erase(lines.begin());
    ForgetMovedCopy(lines);
    return lines;
  }
  // Runs a command line to its end within the bound, in its own current directory when one is
  // given (the test's own stays elsewhere, so that only the run itself is in that folder).
  static bool RunIn(const std::string& commandLine, const std::string& directory, DWORD& exitCode) {
    Program program;  // ended by its destructor when it runs past the bound
    return program.Start(commandLine, false, directory) && program.Wait(kBoundedRun, exitCode);
  }
  // The uninstaller's moved file, named in the log, is cleaned up after the test.
  void ForgetMovedCopy(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      const size_t to = line.rfind(" to ");
      if (line.rfind("Uninstaller moved out of the application's folder: ", 0) == 0 &&
          to != std::string::npos) {
        moved_.push_back(line.substr(to + 4));
      }
    }
  }
  void Count(const std::string& path, DWORD count) {
    sharedValues_.push_back(path);
    ASSERT_TRUE(SetRegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, path, count));
  }

  ScratchDir dir_{"faults"};
  std::vector<std::string> longPaths_, sharedValues_, moved_;
};

// What one fault does to one listed item: the log line that names it, whether it stays, and
// the end line's counts.
struct ItemFault {
  std::string what;
  std::function<void(Installation&)> list;  // lists the item
  std::string line;                         // the item's log line
  std::function<bool()> stays;              // the item is still there after the run
  bool shouldStay;
  std::string end;                          // the counts part of the end line
  std::string currentDirectory = "";        // the run's own, when not the test's
};

TEST_F(Faults, EachFaultIsNamedAndNothingBesideItChanges) {
  const std::string tag = "VelmarFaults" + std::to_string(GetCurrentProcessId());
  Sentinels sentinels;
  std::vector<ItemFault> cases;
  const auto exists = [](const std::string& path) { return [path] { return PathExists(path); }; };
  const std::string none = "0 files not removed, 0 folders not removed, 0 keys not removed; "
                           "restart needed: no";

  // A file another program holds open stays, scheduled for deletion at the next start.
  const std::string held = dir_.Write("held\\held.dll", "x");
  sentinels.File(dir_.Path("held\\held.dl"));
  Program holder;
  ASSERT_TRUE(HoldOpen(holder, held, 30000));
  cases.push_back({"held file", [=](Installation& i) { i.files = {held}; },
                   "File in use, left for deletion at restart: " + held, exists(held), true,
                   "1 files not removed, 0 folders not removed, 0 keys not removed; "
                   "restart needed: yes"});

  // A read-only file goes with its folder; a read-only file beside them keeps its attribute.
  // (Wine keeps no read-only attribute on folders: a folder's attribute cannot be tried here.)
  const std::string readOnlyFolder = dir_.Path("read-only");
  const std::string readOnlyFile = dir_.Write("read-only\\data.ini", "x");
  const std::string readOnlyBeside = dir_.Path("read-only2\\data.ini");
  sentinels.Folder(dir_.Path("read-only2"));
  sentinels.File(readOnlyBeside);
  SetFileAttributesA(readOnlyFile.c_str(), FILE_ATTRIBUTE_READONLY);
  SetFileAttributesA(readOnlyBeside.c_str(), FILE_ATTRIBUTE_READONLY);
  cases.push_back({"read-only file",
                   [=](Installation& i) {
                     i.files = {readOnlyFile};
                     i.directories = {readOnlyFolder};
                   },
                   "Folder removed: " + readOnlyFolder, exists(readOnlyFolder), false, none});

  // A folder that is another program's current directory cannot be removed while it runs.
  const std::string cwdFolder = dir_.Path("current");
  dir_.MakeDir("current");
  sentinels.Folder(dir_.Path("current-other"));
  const std::string cwdHeld = dir_.Write("cwd-holder.txt", "x");
  Program cwdHolder;
  char saved[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, saved);
  ASSERT_TRUE(SetCurrentDirectoryA(cwdFolder.c_str()));
  ASSERT_TRUE(HoldOpen(cwdHolder, cwdHeld, 30000));
  SetCurrentDirectoryA(saved);
  cases.push_back({"folder that is another program's current directory",
                   [=](Installation& i) { i.directories = {cwdFolder}; },
                   "Folder could not be removed: " + cwdFolder, exists(cwdFolder), true,
                   "0 files not removed, 1 folders not removed, 0 keys not removed; "
                   "restart needed: no"});

  // A run started with a listed folder as its current directory leaves that folder before
  // the folders go.
  const std::string startedIn = dir_.Path("started in");
  const std::string startedInFile = dir_.Write("started in\\program.exe", "x");
  cases.push_back({"a run whose current directory is a listed folder",
                   [=](Installation& i) {
                     i.files = {startedInFile};
                     i.directories = {startedIn};
                   },
                   "Folder removed: " + startedIn, exists(startedIn), false, none, startedIn});

  // Paths of 259 characters are the longest that Windows lets a program name through its ANSI
  // functions (Wine takes 260 too); longer ones name no file the uninstaller can reach, and it
  // must not take them for missing. A file named by the path's first 259 characters stays:
  // nothing cuts a long path to a shorter one.
  dir_.MakeDir("long");
  for (size_t length : {259u, 260u, 300u}) {
    std::string path = dir_.Path("long\\") + std::to_string(length) + "-";
    path.append(length - path.size(), 'n');
    ASSERT_EQ(path.size(), length);
    ASSERT_TRUE(MakeLongFile(path));
    longPaths_.push_back(path);
    if (length > 259) sentinels.File(path.substr(0, 259));
    const bool reachable = GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    cases.push_back({"a file path of " + std::to_string(length) + " characters",
                     [=](Installation& i) { i.files = {path}; },
                     (reachable ? "File removed: " : "File could not be removed: ") + path,
                     [=] { return LongExists(path); }, !reachable,
                     reachable ? none
                               : "1 files not removed, 0 folders not removed, 0 keys not "
                                 "removed; restart needed: no"});
    // A shared file that cannot be reached keeps its count: it is not missing.
    const std::string shared = path.substr(0, path.size() - 4) + ".dll";
    if (!reachable) {
      ASSERT_TRUE(MakeLongFile(shared));
      longPaths_.push_back(shared);
      Count(shared, 1);
      cases.push_back({"a shared file path of " + std::to_string(length) + " characters",
                       [=](Installation& i) { i.shared = {{shared, false}}; },
                       "Shared file could not be removed, its count kept: " + shared,
                       [=] {
                         return LongExists(shared) &&
                                RegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, shared) == 1;
                       },
                       true,
                       "1 files not removed, 0 folders not removed, 0 keys not removed; "
                       "restart needed: no"});
    }
  }
  std::string longFolder = dir_.Path("long\\folder-");
  longFolder.append(300 - longFolder.size(), 'f');
  ASSERT_TRUE(CreateDirectoryW(Extended(longFolder).c_str(), nullptr));
  longPaths_.push_back(longFolder);
  cases.push_back({"a folder path of 300 characters",
                   [=](Installation& i) { i.directories = {longFolder}; },
                   "Folder could not be removed: " + longFolder,
                   [=] { return LongExists(longFolder); }, true,
                   "0 files not removed, 1 folders not removed, 0 keys not removed; "
                   "restart needed: no"});

  // A network share that does not answer: the run goes on at once (the server is this machine,
  // which serves no share). The name is this run's own: its shared count is too.
  const std::string share =
      "\\\\127.0.0.1\\velmar-faults-" + std::to_string(GetCurrentProcessId()) + "\\";
  cases.push_back({"a file on a share that does not answer",
                   [=](Installation& i) {
                     i.files = {share + "app\\program.exe"};
                     i.directories = {share + "app"};
                     i.backups = {{share + "backup\\old.dll", share + "app\\old.dll", 0, 0, 0, 0}};
                   },
                   "Backup copy could not be deleted: " + share + "app\\old.dll (copy " + share +
                       "backup\\old.dll)",
                   [] { return false; }, false, none});
  Count(share + "common\\shared.dll", 1);
  cases.push_back({"a shared file on a share that does not answer",
                   [=](Installation& i) { i.shared = {{share + "common\\shared.dll", false}}; },
                   "Shared file could not be removed, its count kept: " + share +
                       "common\\shared.dll",
                   [=] {
                     return RegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey,
                                          share + "common\\shared.dll") == 1;
                   },
                   true,
                   "1 files not removed, 0 folders not removed, 0 keys not removed; "
                   "restart needed: no"});

  // A count above 0x7FFFFFFF drops by one like any other, and the log says the number.
  const std::string highCount = dir_.Write("common\\high count.dll", "x");
  Count(highCount, 0xFFFFFFFFu);
  cases.push_back({"a shared count of 0xFFFFFFFF",
                   [=](Installation& i) { i.shared = {{highCount, false}}; },
                   "Shared file kept for its other users, count now 4294967294: " + highCount,
                   [=] {
                     return PathExists(highCount) && RegistryDword(HKEY_LOCAL_MACHINE,
                                                                   kSharedDllsKey,
                                                                   highCount) == 0xFFFFFFFEu;
                   },
                   true, none});

  // Names with letters outside ASCII in the programs' code page go like any other, and so do
  // their shared count and their registry key; their neighbours stay.
  const std::string name = NonAsciiName();
  // Made here, not with the scratch folder's helpers, which split paths at every 0x5C byte.
  const std::string folder = dir_.Path(name);
  const std::string file = folder + "\\" + name + ".dll";
  const std::string shared = folder + "\\" + name + " shared.dll";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr) && WriteWholeFile(file, "x") &&
              WriteWholeFile(shared, "x"))
      << "the code page's names cannot be made";
  Count(shared, 1);
  sentinels.Folder(folder + "2");
  sentinels.File(dir_.Path(name + ".dll"));
  const std::string key = "Software\\" + tag + "\\" + name;
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, key, name, "x"));
  sentinels.Key(HKEY_CURRENT_USER, key + "2");
  sentinels.Key(HKEY_CURRENT_USER, "Software\\" + tag);
  sentinels.Value(HKEY_CURRENT_USER, "Software\\" + tag, name + "2");
  cases.push_back({"names outside ASCII in code page " + std::to_string(GetACP()),
                   [=](Installation& i) {
                     i.files = {file};
                     i.shared = {{shared, false}};
                     i.directories = {folder};
                     i.registry[CurrentUser].subkeys = {
                         {0, "Software", {{}, {{0, tag, {{}, {{1, name, {{{name, 1}}, {}}}}}}}}}};
                   },
                   "Registry key removed: HKEY_CURRENT_USER\\" + key,
                   [=] {
                     return PathExists(folder) || RegistryKeyExists(HKEY_CURRENT_USER, key) ||
                            RegistryValueExists(HKEY_LOCAL_MACHINE, kSharedDllsKey, shared);
                   },
                   false, none});

  // A COM server program that still runs when the wait for it ends may still be unregistering,
  // or hang: its file and its count stay, and it is counted as not removed.
  const std::string server =
      dir_.Write("common\\hanging server.exe", ReadWholeFile(ComServerPath()));
  const std::string serverHold = dir_.Write("common\\hanging server.exe.hold", "60000");
  sentinels.File(dir_.Path("common\\hanging server.ex"));
  Count(server, 1);
  cases.push_back({"a COM server program that runs past the wait",
                   [=](Installation& i) { i.shared = {{server, true}}; },
                   "COM server did not end in time: " + server,
                   [=] {
                     return PathExists(server) &&
                            RegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, server) == 1;
                   },
                   true,
                   "1 files not removed, 0 folders not removed, 0 keys not removed; "
                   "restart needed: no"});

  int number = 0;
  for (const ItemFault& c : cases) {
    SCOPED_TRACE(c.what);
    Installation installation = TestInstallation("Faults App " + std::to_string(++number));
    c.list(installation);
    const std::string copy = Pack(installation, "copies\\uninstall" + std::to_string(number) + ".exe");
    const std::vector<std::string> lines = RunLogged(
        copy, dir_.Path("run" + std::to_string(number) + ".log"), 1, "", c.currentDirectory);
    EXPECT_TRUE(HasLine(lines, c.line)) << c.line << "\nin the log:\n" << Joined(lines);
    EXPECT_EQ(c.stays(), c.shouldStay) << Joined(lines);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "End: " + c.end + "; exit code 1") << Joined(lines);
  }
  holder.Kill();
  cwdHolder.Kill();
  DeleteFileA(serverHold.c_str());  // lets the server program end
  WaitUntil([&] { return PathExists(server + ".log"); }, 5000, 25);
  sentinels.ExpectUntouched();
  EXPECT_TRUE(GetFileAttributesA(readOnlyBeside.c_str()) & FILE_ATTRIBUTE_READONLY);
}

// A log that cannot be written, or stops being writable part way, changes nothing in the run.
// The installation is large enough for its log to pass the 4 KB that are written at a time.
TEST_F(Faults, LogThatCannotBeWrittenChangesNothing) {
  const std::string tag = "VelmarFaultLog" + std::to_string(GetCurrentProcessId());
  Sentinels sentinels;
  sentinels.Key(HKEY_CURRENT_USER, "Software\\" + tag + "2");
  std::string longLog = dir_.Path("log-");
  longLog.append(300 - longLog.size() - 4, 'l');
  longLog += ".log";
  dir_.MakeDir("log folder");
  const struct {
    const char* what;
    std::string log;
  } cases[] = {
      {"a full disk: created, but every write fails", "Z:\\dev\\full"},
      {"a file that cannot be created: access denied", "Z:\\sys\\velmar-faults.log"},
      {"a share that does not answer", "\\\\127.0.0.1\\velmar-faults\\run.log"},
      {"a path of 300 characters", longLog},
      {"an existing folder", dir_.Path("log folder")},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string app = "app" + std::to_string(++number);
    Installation installation = TestInstallation("Fault Log App " + std::to_string(number));
    for (int i = 0; i < 150; ++i) {
      installation.files.push_back(
          dir_.Write(app + "\\data\\file number " + std::to_string(i) + ".dat", "x"));
    }
    installation.directories = {dir_.Path(app + "\\data"), dir_.Path(app)};
    sentinels.File(dir_.Path(app + "-beside.txt"));
    const std::string key = "Software\\" + tag;
    ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, key, "Recorded", "x"));
    installation.registry[CurrentUser].subkeys = {{1, key, {{{"Recorded", 1}}, {}}}};
    const std::string copy = Pack(installation, app + "\\uninstall.exe");
    DWORD exitCode = 99;
    ASSERT_TRUE(RunToEnd(Quoted(copy) + " /SILENT /NOREMOVE /LOG=" + Quoted(c.log), exitCode,
                         kBoundedRun));
    EXPECT_EQ(exitCode, 1u);
    EXPECT_FALSE(PathExists(dir_.Path(app))) << "the installation's folder stays";
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, key));
    DeleteRegistryTree(HKEY_CURRENT_USER, key);
  }
  EXPECT_TRUE(GetFileAttributesA(dir_.Path("log folder").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
  sentinels.ExpectUntouched();
}

// On Windows 95, 98 and ME a file in use is scheduled through wininit.ini when the delayed
// move is refused; the NT family never reads that file. Wine makes the delayed move for a
// program that it reports any system to, so these runs never need wininit.ini: a missing one is
// not created, and one that another program holds open is not touched.
TEST_F(Faults, RunWithAMissingOrLockedWininit) {
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  const std::string wininit = std::string(windows) + "\\wininit.ini";
  // Runs of other suites may have scheduled through wininit.ini already: their file is set
  // aside for this test and put back after it.
  struct SetAside {
    std::string path;
    bool had;
    std::string contents;
    ~SetAside() {
      if (had) WriteWholeFile(path, contents);
    }
  } earlier{wininit, PathExists(wininit), ""};
  if (earlier.had) {
    earlier.contents = ReadWholeFile(wininit);
    ASSERT_TRUE(DeleteFileA(wininit.c_str()));
  }
  const std::string before = "[Rename]\r\nNUL=C:\\OTHER.TMP\r\n";
  for (bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "locked wininit.ini" : "no wininit.ini");
    const std::string app = locked ? "wininit-locked" : "no-wininit";
    const std::string heldFile = dir_.Write(app + "\\held.dll", "x");
    Program holder, iniHolder;
    ASSERT_TRUE(HoldOpen(holder, heldFile, 30000));
    if (locked) {
      ASSERT_TRUE(WriteWholeFile(wininit, before));
      ASSERT_TRUE(HoldOpen(iniHolder, wininit, 30000));
    }
    Installation installation = TestInstallation(locked ? "Locked Wininit App" : "No Wininit App");
    installation.files = {heldFile};
    const std::string copy = Pack(installation, app + "\\uninstall.exe");
    const std::vector<std::string> lines =
        RunLogged(copy, dir_.Path(app + ".log"), 1, " /NOREMOVE");
    holder.Kill();
    iniHolder.Kill();
    EXPECT_TRUE(HasLine(lines, "Deletion at restart scheduled by delayed move: " + heldFile))
        << Joined(lines);
    if (locked) {
      EXPECT_EQ(ReadWholeFile(wininit), before);
      DeleteFileA((wininit + ".held").c_str());
      DeleteFileA(wininit.c_str());
    } else {
      EXPECT_FALSE(PathExists(wininit));
    }
  }
}

}  // namespace
