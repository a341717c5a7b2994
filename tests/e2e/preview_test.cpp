// Previews ("/PREVIEW") from outside: a preview changes nothing in the files, the registry,
// wininit.ini or the list of deletions at restart, and the silent run after it does, item by
// item, what the preview said it would.
//
// VELMAR_PREVIEW_COUNT (default 4) sets how many random installations are previewed and then
// removed, VELMAR_PREVIEW_SEED (default 1) the first seed.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

#include "e2e/windows_version.h"
#include "support/host_paths.h"
#include "support/random_installation.h"
#include "support/registry_state.h"
#include "support/robot.h"
#include "support/scratch_dir.h"
#include "support/uninstaller_copies.h"
#include "block/stored_block.h"

namespace {

uint32_t Setting(const char* name, uint32_t otherwise) {
  const char* value = getenv(name);
  return value && *value ? static_cast<uint32_t>(strtoul(value, nullptr, 10)) : otherwise;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

// What a run can change about a file or folder besides its bytes.
struct Entry {
  DWORD attributes;
  FILETIME written;
  bool operator==(const Entry& other) const {
    return attributes == other.attributes && CompareFileTime(&written, &other.written) == 0;
  }
};

void ReadEntries(const std::string& folder, std::map<std::string, Entry>& out) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == ".." || name == "logs") continue;
    const std::string path = folder + "\\" + name;
    out[path] = Entry{found.dwFileAttributes, found.ftLastWriteTime};
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ReadEntries(path, out);
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

std::string WininitPath() {
  char windows[MAX_PATH] = {0};
  GetWindowsDirectoryA(windows, MAX_PATH);
  return std::string(windows) + "\\wininit.ini";
}

// Everything outside the snapshots of the installation that a run may change.
struct SystemState {
  std::map<std::string, Entry> entries;  // below the test's folder, its logs aside
  bool wininitExists;
  std::string wininit;
  std::vector<std::string> pending;
};

SystemState ReadSystemState(const std::string& root) {
  SystemState state;
  ReadEntries(root.substr(0, root.size() - 1), state.entries);
  state.wininitExists = PathExists(WininitPath());
  state.wininit = ReadWholeFile(WininitPath());
  state.pending = PendingDeletions();
  return state;
}

std::vector<std::string> Changed(const SystemState& before, const SystemState& after) {
  std::vector<std::string> out;
  for (const auto& entry : before.entries) {
    const auto found = after.entries.find(entry.first);
    if (found == after.entries.end()) {
      out.push_back("gone: " + entry.first);
    } else if (!(found->second == entry.second)) {
      out.push_back("attributes or time changed: " + entry.first);
    }
  }
  for (const auto& entry : after.entries) {
    if (!before.entries.count(entry.first)) out.push_back("new: " + entry.first);
  }
  if (before.wininitExists != after.wininitExists || before.wininit != after.wininit) {
    out.push_back("wininit.ini changed");
  }
  if (before.pending != after.pending) out.push_back("the deletions at restart changed");
  return out;
}

// A real run's texts and how a preview words them; the first group starts lines, the second
// may stand anywhere in them.
const std::pair<const char*, const char*> kLineStarts[] = {
    {"Shared file line skipped, not a full path", "Shared file line would be skipped, not a full path"},
    {"Shared file left alone, its count is no 4-byte number", "Shared file would be left alone, its count is no 4-byte number"},
    {"Shared file kept", "Shared file would stay"},
    {"Shared file missing, its count removed", "Shared file missing, its count would be removed"},
    {"Shared COM server unregistered", "Shared COM server would be unregistered"},
    {"Shared COM server could not be unregistered, its file and count kept", "Shared COM server could not be unregistered, its file and count would stay"},
    {"Shared file could not be removed, its count kept", "Shared file could not be removed, it and its count would stay"},
    {"Shared file removed", "Shared file would be removed"},
    {"Backup discarded", "Backup would be discarded"},
    {"Backup copy could not be deleted", "Backup copy could not be deleted, it would stay"},
    {"File kept, a backup's target", "File would stay, a backup's target"},
    {"File kept, the shared-file pass kept it", "File would stay, the shared-file pass would keep it"},
    {"File removed", "File would be removed"},
    {"File in use, left for deletion at restart", "File would stay, in use; left for deletion at restart"},
    {"File could not be removed", "File could not be removed, it would stay"},
    {"Uninstaller moved out", "Uninstaller would be moved out"},
    {"Folder removed", "Folder would be removed"},
    {"Folder not removed, not empty", "Folder would stay, not empty"},
    {"Folder could not be removed", "Folder could not be removed, it would stay"},
    {"Registry value kept by its action", "Registry value would stay by its action"},
    {"Registry value removed", "Registry value would be removed"},
    {"Registry entry with an empty name skipped below", "Registry entry with an empty name would be skipped below"},
    {"Registry key kept by its flags", "Registry key would stay by its flags"},
    {"Registry key removed", "Registry key would be removed"},
    {"Registry key not removed", "Registry key would stay"},
    {"Deletion at restart scheduled by delayed move", "Would be deleted at restart, by delayed move"},
    {"Deletion at restart scheduled in wininit.ini", "Would be deleted at restart, by wininit.ini"},
};
const std::pair<const char*, const char*> kFragments[] = {
    {", count now ", ", count would become "},
    {" files not removed, ", " files would not be removed, "},
    {" folders not removed, ", " folders would not be removed, "},
    {" keys not removed; restart needed: ", " keys would not be removed; restart would be needed: "},
};

std::string InPreviewWords(std::string line) {
  for (const auto& start : kLineStarts) {
    if (StartsWith(line, start.first)) {
      line = start.second + line.substr(strlen(start.first));
      break;
    }
  }
  for (const auto& fragment : kFragments) {
    const size_t at = line.find(fragment.first);
    if (at != std::string::npos) line.replace(at, strlen(fragment.first), fragment.second);
  }
  return line;
}

// A preview's line without the note that says why something would stay.
std::string WithoutNote(const std::string& line) {
  for (const char* note : {" (holds ", " (a subkey is left: ", " (a value is left: ", " (it is ",
                           " (read-only, the attribute would be cleared first)",
                           " (held open by another program)", " (access denied)"}) {
    const size_t at = line.rfind(note);
    if (at != std::string::npos && line.back() == ')') return line.substr(0, at);
  }
  return line;
}

// The temporary name of the uninstaller's move, which a preview cannot know, in a form both
// logs share; returns that name as the log gives it.
std::string HideMovedName(std::vector<std::string>& lines) {
  std::string moved;
  for (std::string& line : lines) {
    const size_t to = line.rfind(" to ");
    if (line.find("moved out of the application's folder: ") == std::string::npos ||
        to == std::string::npos) {
      continue;
    }
    moved = line.substr(to + 4);
    line = line.substr(0, to + 4) + "(temporary name)";
  }
  if (moved.empty()) return moved;
  for (std::string& line : lines) {
    if (line.size() > moved.size() && line.compare(line.size() - moved.size(), moved.size(), moved) == 0) {
      line = line.substr(0, line.size() - moved.size()) + "(temporary name)";
    }
  }
  return moved;
}

TEST(Preview, ChangesNothingAndTheRunAfterItDoesWhatItSaid) {
  if (!SeesNtFamily()) {
    // Wine makes the delayed move for programs that it reports Windows 95 or 98 to; those
    // systems refuse it, and a preview says so (the unit tests cover that family).
    GTEST_SKIP() << "the NT family only";
  }
  const uint32_t count = Setting("VELMAR_PREVIEW_COUNT", 4);
  const uint32_t first = Setting("VELMAR_PREVIEW_SEED", 1);
  const std::string stub = ReadWholeFile(UninstallerPath());
  for (uint32_t seed = first; seed - first < count; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string tag =
        VersionedName("VelmarPreview" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(seed));
    ScratchDir dir("preview-" + std::to_string(seed));
    RandomSizes sizes;
    sizes.heldFiles = 2;
    RandomInstallation random(seed, dir.Path(""), tag, sizes);
    ASSERT_TRUE(random.LayOut());
    const std::string copy = random.CopyPath(VersionedName("uninstall.exe"));
    ASSERT_TRUE(WriteWholeFile(copy, BuildUninstallerCopy(stub, random.installation())));
    const std::string options = seed % 2 ? " /NOREMOVE" : "";

    const Snapshot before = random.Take();
    const SystemState systemBefore = ReadSystemState(dir.Path(""));
    const std::string previewLog = random.LogPath("preview.log");
    DWORD exitCode = 99;
    ASSERT_TRUE(RunToEnd(Quoted(copy) + " /PREVIEW" + options + " /LOG=" + Quoted(previewLog),
                         exitCode, 30000));
    EXPECT_EQ(exitCode, 1u);
    const std::vector<std::string> unchanged =
        RandomInstallation::Differences(before, random.Take());
    EXPECT_TRUE(unchanged.empty()) << Lines(unchanged);
    const std::vector<std::string> changed = Changed(systemBefore, ReadSystemState(dir.Path("")));
    EXPECT_TRUE(changed.empty()) << Lines(changed);

    const std::string runLog = random.LogPath("run.log");
    ASSERT_TRUE(RunToEnd(Quoted(copy) + " /SILENT" + options + " /LOG=" + Quoted(runLog), exitCode,
                         30000));
    random.Release();
    std::vector<std::string> ran = ReadLines(runLog);
    std::vector<std::string> previewed = ReadLines(previewLog);
    const std::string moved = HideMovedName(ran);
    HideMovedName(previewed);
    if (!moved.empty()) {
      ForgetPendingDeletions(moved);
      DeleteFileA(moved.c_str());
    }
    ASSERT_FALSE(ran.empty());
    ASSERT_FALSE(previewed.empty());
    EXPECT_TRUE(StartsWith(previewed[0], "Previewing the uninstallation of \"")) << previewed[0];
    EXPECT_NE(previewed[0].find("; options: /PREVIEW /SILENT"), std::string::npos) << previewed[0];
    ran.erase(ran.begin());
    previewed.erase(previewed.begin());
    std::vector<std::string> expected;
    for (const std::string& line : ran) expected.push_back(InPreviewWords(line));
    for (std::string& line : previewed) line = WithoutNote(line);
    EXPECT_EQ(previewed, expected) << random.Describe() << "\nthe run's log:\n" << Lines(ran);
  }
  printf("previews: %u seeds from %u\n", count, first);
}

class PreviewRun : public testing::Test {
protected:
  void TearDown() override {
    for (const std::string& name : counts_) DeleteRegistryValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, name);
  }
  std::string Pack(const Installation& installation) {
    return PackUninstaller(dir_, VersionedName("app\\uninstall" + std::to_string(++copies_) + ".exe"),
                           installation);
  }
  void Count(const std::string& path, DWORD count) {
    counts_.push_back(path);
    ASSERT_TRUE(SetRegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, path, count));
  }
  ScratchDir dir_{"preview"};
  int copies_ = 0;
  std::vector<std::string> counts_;
};

// The log of one small installation, line by line: what each pass would do and why.
TEST_F(PreviewRun, LogSaysWhatWouldBeDoneAndWhy) {
  Installation installation = TestInstallation(VersionedName("Preview App"));
  const ScratchKey scratch(HKEY_CURRENT_USER,
                          "Software\\VelmarPreviewTest" + std::to_string(GetCurrentProcessId()));
  const std::string key = scratch.Path();
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, key, "Recorded", "x"));
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, key + "\\Unrecorded", "y", "z"));
  const std::string program = dir_.Write("app\\program.exe", "program");
  const std::string readOnly = dir_.Write("app\\read-only.txt", "x");
  ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  const std::string held = dir_.Write("app\\held.dll", "x");
  dir_.Write("app\\user\\user-notes.txt", "the user's own file");
  const std::string emptied = dir_.Path("app\\emptied");
  const std::string inEmptied = dir_.Write("app\\emptied\\data.bin", "x");
  const std::string common = dir_.Write("common\\common.dll", "x");
  const std::string server = dir_.Path("common\\server.dll");
  ASSERT_TRUE(WriteWholeFile(server, ReadWholeFile(ComLibraryPath())));
  Count(common, 2);
  Count(server, 1);
  installation.shared = {{common, false}, {server, true}};
  installation.files = {program, readOnly, held, inEmptied};
  installation.directories = {dir_.Path("app\\user"), emptied};
  installation.registry[CurrentUser].subkeys = {{1, key, {{{"Recorded", 1}}, {}}}};
  installation.runSelector = "1";
  // A command that would veto the uninstallation, and take its time doing so.
  installation.preUninstallCommand = Quoted(ProbePath()) + " 0 15000";
  const std::string copy = Pack(installation);

  Program holder;
  ASSERT_TRUE(holder.Start(Quoted(FileHolderPath()) + " " + Quoted(held) + " 20000"));
  for (int i = 0; i < 200 && !PathExists(held + ".held"); ++i) Sleep(25);
  ASSERT_TRUE(PathExists(held + ".held"));

  // Without /SILENT and without /LOG: no question, no window, and the report in the temporary
  // directory under the program's name.
  char temp[MAX_PATH] = {0};
  GetTempPathA(MAX_PATH, temp);
  const std::string name = copy.substr(copy.rfind('\\') + 1);
  const std::string report = std::string(temp) + name.substr(0, name.rfind('.')) + "-preview.log";
  DeleteFileA(report.c_str());
  const std::string wininit = ReadWholeFile(WininitPath());
  const bool wininitExists = PathExists(WininitPath());
  const std::vector<std::string> pending = PendingDeletions();
  DWORD exitCode = 99;
  ASSERT_TRUE(RunToEnd(Quoted(copy) + " /preview", exitCode, 10000))
      << "the preview asked, showed a window or ran the command";
  holder.Kill();
  EXPECT_EQ(exitCode, 1u);

  std::vector<std::string> lines = ReadLines(report);
  DeleteFileA(report.c_str());
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Previewing the uninstallation of \"" + installation.applicationName +
                          "\" with " + copy + "; options: /PREVIEW /SILENT /LOG=" + report);
  lines.erase(lines.begin());
  const std::string moved = HideMovedName(lines);
  EXPECT_EQ(moved, std::string(temp) + "uniXXXX.tmp");
  const std::vector<std::string> expected = {
      "Start-up: uninstallation information read",
      "Pre-uninstall command that would run: " + installation.preUninstallCommand,
      "Pre-uninstall command not run: a preview runs no program, and goes on as if the command "
      "let the uninstallation go on",
      SeesNtFamily() ? "Registry check: passed" : "Registry check: not needed on this system",
      "Shared file would stay for its other users, count would become 1: " + common + " (it is 2 now)",
      "Shared COM server would be unregistered: " + server,
      "Shared file would be removed: " + server,
      "File would be removed: " + program,
      "File would be removed: " + readOnly + " (read-only, the attribute would be cleared first)",
      "File would stay, in use; left for deletion at restart: " + held +
          " (held open by another program)",
      "File would be removed: " + inEmptied,
      "Uninstaller would be moved out of the application's folder: " + copy + " to (temporary name)",
      "Folder would stay, not empty: " + dir_.Path("app\\user") + " (holds user-notes.txt)",
      "Folder would be removed: " + emptied,
      "Registry value would be removed: HKEY_CURRENT_USER\\" + key + "\\Recorded",
      "Registry key would stay: HKEY_CURRENT_USER\\" + key + " (a subkey is left: Unrecorded)",
      // Windows 95 and 98 have no delayed move: the entries would go into wininit.ini, which
      // names a file by its short name, and the moved file that a preview only names has none.
      SeesNtFamily() ? "Would be deleted at restart, by delayed move: (temporary name)"
                     : "Deletion at restart could not be scheduled, no short path: (temporary name)",
      std::string(SeesNtFamily() ? "Would be deleted at restart, by delayed move: "
                                 : "Would be deleted at restart, by wininit.ini: ") +
          held,
      "End: 1 files would not be removed, 1 folders would not be removed, 1 keys would not be "
      "removed; restart would be needed: yes; exit code 1",
  };
  EXPECT_EQ(lines, expected) << Lines(lines);

  // Nothing was done: no file, count, key or value is gone, the library was not asked to
  // unregister, and the uninstaller is where it was.
  for (const std::string& path : {program, readOnly, held, inEmptied, server, copy}) {
    EXPECT_TRUE(PathExists(path)) << path;
  }
  EXPECT_EQ(GetFileAttributesA(readOnly.c_str()) & FILE_ATTRIBUTE_READONLY,
            static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(PathExists(server + ".log"));
  EXPECT_EQ(RegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, common), 2);
  EXPECT_EQ(RegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, server), 1);
  EXPECT_TRUE(RegistryValueExists(HKEY_CURRENT_USER, key, "Recorded"));
  EXPECT_EQ(PathExists(WininitPath()), wininitExists);
  EXPECT_EQ(ReadWholeFile(WininitPath()), wininit);
  EXPECT_EQ(PendingDeletions(), pending);
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(PreviewRun, StartUpErrorsEndItAsTheyEndARun) {
  const std::string corrupt =
      UninstallerWithTail(dir_, VersionedName("corrupt.exe"),
                          std::string("garbage!") + std::string("\x08\x00\x00\x00", 4));
  const std::string log = dir_.Path("corrupt.log");
  DWORD exitCode = 99;
  ASSERT_TRUE(RunToEnd(Quoted(corrupt) + " /PREVIEW /LOG=" + log, exitCode, 10000))
      << "the preview showed the error";
  EXPECT_EQ(exitCode, 0u);
  const std::vector<std::string> lines = ReadLines(log);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "Start-up ended: Uninstallation information corrupt. Aborting.");
  EXPECT_EQ(lines[2], "End: exit code 0");
}

}  // namespace
