// Previews ("/PREVIEW") from outside: a preview changes nothing in the files, the registry,
// wininit.ini or the list of deletions at restart, and the silent run after it does, item by
// item, what the preview said it would.
//
// VELMAR_PREVIEW_COUNT (default 4) sets how many random installations are previewed and then
// removed, VELMAR_PREVIEW_SEED (default 1) the first seed.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>

#include <map>
#include <string>
#include <vector>

#include "e2e/windows_version.h"
#include "support/file_holding.h"
#include "support/host_paths.h"
#include "support/random_installation.h"
#include "support/registry_state.h"
#include "support/robot.h"
#include "support/scratch_dir.h"
#include "support/uninstaller_copies.h"
#include "support/waiting.h"
#include "block/stored_block.h"

namespace {

// Unset and empty settings both give the fallback. Text that does not start with a number reads as
// 0, and a count of 0 makes the loop over the seeds run no pass.
uint32_t Setting(const char* name, uint32_t otherwise) {
  const char* value = getenv(name);
  return value && *value ? static_cast<uint32_t>(strtoul(value, nullptr, 10)) : otherwise;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  // compare clips the range to the text's own length, so a text shorter than the prefix compares
  // unequal instead of throwing.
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
  // The last write time is compared as well as the attributes, so a file rewritten with the same
  // bytes still shows as changed.
  bool operator==(const Entry& other) const {
    return attributes == other.attributes && CompareFileTime(&written, &other.written) == 0;
  }
};

// Adds to the map and recurses, so one map ends up holding the whole tree under full paths. The
// starting folder itself gets no entry, only what lies in it. A folder that cannot be searched
// adds nothing.
void ReadEntries(const std::string& folder, std::map<std::string, Entry>& out) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = found.cFileName;
    // Following "." or ".." would recurse without end. A folder named "logs" is left out with its
    // contents and its own write time, at whatever depth it lies.
    if (name == "." || name == ".." || name == "logs") continue;
    const std::string path = folder + "\\" + name;
    // Recorded before the descent, so an empty folder has an entry too, and its loss or a new
    // write time is noticed.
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
  // Kept beside the text so that an empty file newly created, or an empty one deleted, still
  // counts as a change.
  bool wininitExists;
  std::string wininit;
  std::vector<std::string> pending;
};

SystemState ReadSystemState(const std::string& root) {
  SystemState state;
  // Drops the last character of the root, which must be a backslash, because ReadEntries puts its
  // own separator before each name.
  ReadEntries(root.substr(0, root.size() - 1), state.entries);
  state.wininitExists = PathExists(WininitPath());
  state.wininit = ReadWholeFile(WininitPath());
  state.pending = PendingDeletions();
  return state;
}

// Compares in both directions: the first loop finds what is gone or altered, the second what was
// added. A renamed file therefore gives two lines, one "gone" and one "new". An empty result means
// no difference.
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
  // The lists are compared as sequences, so a changed order counts as a change as well as an added
  // or dropped entry.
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
// The spaces and punctuation around each fragment belong to the match: " files not removed, " is
// found in the closing line's totals but not in "Folder not removed, not empty".
const std::pair<const char*, const char*> kFragments[] = {
    {", count now ", ", count would become "},
    {" files not removed, ", " files would not be removed, "},
    {" folders not removed, ", " folders would not be removed, "},
    {" keys not removed; restart needed: ", " keys would not be removed; restart would be needed: "},
};

// Works on its own copy of the line. A line that matches neither table comes back as it was, so
// texts that both logs word alike need no entry.
std::string InPreviewWords(std::string line) {
  for (const auto& start : kLineStarts) {
    if (StartsWith(line, start.first)) {
      // Only the opening words are exchanged and the rest is carried over: "File removed:
      // C:\a\b.exe" becomes "File would be removed: C:\a\b.exe".
      line = start.second + line.substr(strlen(start.first));
      break;
    }
  }
  // There is no break here, unlike above, because the closing line needs more than one of these:
  // its files, folders and keys totals are each reworded by a different fragment. Each fragment is
  // replaced once, at its first occurrence.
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
                           " (held open by another program)", " (access denied)",
                           " (in use as a program's image)"}) {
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
    // The last " to " is the one before the new name; the source path ahead of it may contain the
    // same word.
    const size_t to = line.rfind(" to ");
    // These words stand in the real run's line and in the preview's, so the function can be used
    // on either log before any rewording.
    if (line.find("moved out of the application's folder: ") == std::string::npos ||
        to == std::string::npos) {
      continue;
    }
    moved = line.substr(to + 4);
    line = line.substr(0, to + 4) + "(temporary name)";
  }
  // Without this return the second loop would go wrong: an empty name matches the end of every
  // line that has text, and each would get the placeholder appended.
  if (moved.empty()) return moved;
  for (std::string& line : lines) {
    // Catches the other lines that end in the moved name, such as the one about its deletion at
    // restart. The size test comes first because the subtraction would wrap on a shorter line.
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
  // The unsigned difference counts the passes even where the seed wraps: from 4294967295 with a
  // count of 4, the seeds are 4294967295, 0, 1 and 2. Comparing the seed with first + count would
  // run none of them.
  for (uint32_t seed = first; seed - first < count; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The process id and the seed in the tag keep the names of one seed apart from those of the
    // next and from another test process running at the same time.
    const std::string tag =
        VersionedName("VelmarPreview" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(seed));
    ScratchDir dir("preview-" + std::to_string(seed));
    RandomSizes sizes;
    sizes.heldFiles = 2;
    RandomInstallation random(seed, dir.Path(""), tag, sizes);
    ASSERT_TRUE(random.LayOut());
    const std::string copy = random.CopyPath(VersionedName("uninstall.exe"));
    ASSERT_TRUE(WriteWholeFile(copy, BuildUninstallerCopy(stub, random.installation())));
    // Odd seeds run with /NOREMOVE and even ones without, so the default seeds 1 to 4 cover each
    // case twice. The preview and the run get the same options, or their logs could not be
    // compared.
    const std::string options = seed % 2 ? " /NOREMOVE" : "";

    // Both records are made after the packed uninstaller is written, so the copy itself is part of
    // what the preview must leave as it was.
    const Snapshot before = random.Take();
    const SystemState systemBefore = ReadSystemState(dir.Path(""));
    const std::string previewLog = random.LogPath("preview.log");
    // 99 is not an expected result, so a code that was never filled in fails the check below.
    DWORD exitCode = 99;
    ASSERT_TRUE(RunToEnd(Quoted(copy) + " /PREVIEW" + options + " /LOG=" + Quoted(previewLog),
                         exitCode, 30000));
    EXPECT_EQ(exitCode, 1u);
    const std::vector<std::string> unchanged =
        RandomInstallation::Differences(before, random.Take());
    EXPECT_TRUE(unchanged.empty()) << Lines(unchanged);
    // The snapshot comparison above and this one complement each other: this one adds attributes,
    // write times, wininit.ini and the deletions at restart.
    const std::vector<std::string> changed = Changed(systemBefore, ReadSystemState(dir.Path("")));
    EXPECT_TRUE(changed.empty()) << Lines(changed);

    const std::string runLog = random.LogPath("run.log");
    ASSERT_TRUE(RunToEnd(Quoted(copy) + " /SILENT" + options + " /LOG=" + Quoted(runLog), exitCode,
                         30000));
    // Comes after both runs, so that the preview and the run meet the held files in the same
    // state.
    random.Release();
    std::vector<std::string> ran = ReadLines(runLog);
    std::vector<std::string> previewed = ReadLines(previewLog);
    // Only the real run's name is kept, since it belongs to a file that exists and has to be
    // cleaned up. Both logs get the same placeholder, or the comparison would fail on the name.
    const std::string moved = HideMovedName(ran);
    HideMovedName(previewed);
    // A run that moved its uninstaller leaves that file and its entry for deletion at restart
    // behind. Both are taken back here so that they do not pile up from seed to seed.
    if (!moved.empty()) {
      ForgetPendingDeletions(moved);
      DeleteFileA(moved.c_str());
    }
    // The first elements are read and erased below, which is undefined on an empty vector.
    ASSERT_FALSE(ran.empty());
    ASSERT_FALSE(previewed.empty());
    EXPECT_TRUE(StartsWith(previewed[0], "Previewing the uninstallation of \"")) << previewed[0];
    // The command line gave no /SILENT, so this also checks that a preview turns it on by itself.
    EXPECT_NE(previewed[0].find("; options: /PREVIEW /SILENT"), std::string::npos) << previewed[0];
    // The opening lines differ by nature, in wording, options and log path, so they are dropped
    // from both logs before the comparison.
    ran.erase(ran.begin());
    previewed.erase(previewed.begin());
    std::vector<std::string> expected;
    for (const std::string& line : ran) expected.push_back(InPreviewWords(line));
    // The reasons in brackets exist only in the preview's log, so they are cut there, while the
    // run's lines are reworded. Both sides then meet in one form.
    for (std::string& line : previewed) line = WithoutNote(line);
    // Whole lists are compared, so a missing, additional or reordered line fails as well as a
    // wrong one. The message shows the run's lines before their rewording.
    EXPECT_EQ(previewed, expected) << random.Describe() << "\nthe run's log:\n" << Lines(ran);
  }
  printf("previews: %u seeds from %u\n", count, first);
}

class PreviewRun : public testing::Test {
protected:
  void TearDown() override {
    for (const std::string& name : counts_) DeleteRegistryValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, name);
  }
  std::string Pack(const Installation& installation, const std::string& folder = "app") {
    return PackUninstaller(dir_, VersionedName(folder + "\\uninstall" + std::to_string(++copies_) + ".exe"),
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
  ASSERT_TRUE(HoldOpen(holder, held, 20000));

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

// The temporary directory that the programs started meanwhile see (TMP before TEMP, as
// GetTempPathA reads them); the test's own comes back at the end.
class TemporaryDirectory {
public:
  explicit TemporaryDirectory(const std::string& path) {
    for (int i = 0; i < 2; ++i) {
      char value[MAX_PATH] = {0};
      had_[i] = GetEnvironmentVariableA(kNames[i], value, MAX_PATH) != 0;
      old_[i] = value;
      if (!path.empty()) SetEnvironmentVariableA(kNames[i], path.c_str());
    }
  }
  ~TemporaryDirectory() {
    for (int i = 0; i < 2; ++i) {
      SetEnvironmentVariableA(kNames[i], had_[i] ? old_[i].c_str() : nullptr);
    }
  }

private:
  static constexpr const char* kNames[2] = {"TMP", "TEMP"};
  bool had_[2];
  std::string old_[2];
};

// Cases where a preview and the silent run after it used to part. Each row lays out its case,
// previews it, checks that nothing changed, runs it, and asserts that the preview said, line by
// line, what the run did, and that the preview's log holds the row's lines.
TEST_F(PreviewRun, AgreesWithTheRunAfterIt) {
  struct Row {
    std::string name;
    Installation installation;
    std::string temp;  // the runs' temporary directory; empty: the test's own
    std::vector<std::string> previewed;  // lines the preview's log holds, notes and all
    bool bothFamilies;  // else, on Windows 95 and 98, only the preview's lines are asserted
    std::string folder = "app";  // where the uninstaller lies
  };
  const std::string pid = std::to_string(GetCurrentProcessId());
  std::vector<Row> rows;

  // Files held in each way, a running program's image and a read-only file. The NT family's
  // deletion opens for delete access with full sharing: it removes a file held with deletion
  // shared, and no program's image in use. Windows 95 and 98 delete no file held open, as the
  // preview says there; Wine deletes them all the same.
  std::vector<Program> holders(3);
  Program running;
  {
    Row row{"held files", TestInstallation(VersionedName("Preview Held")), "", {}, false};
    const std::string readDelete = dir_.Write("held\\read-delete.dll", "x");
    const std::string all = dir_.Write("held\\all.dll", "x");
    const std::string read = dir_.Write("held\\read.dll", "x");
    const std::string image = dir_.Path("held\\running.exe");
    ASSERT_TRUE(CopyFileA(ProbePath().c_str(), image.c_str(), FALSE));
    const std::string readOnly = dir_.Write("held\\read-only.txt", "x");
    ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    const std::pair<std::string, const char*> held[] = {
        {readDelete, "read-delete"}, {all, "all"}, {read, "read"}};
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(HoldOpen(holders[i], held[i].first, 60000, held[i].second));
      DeleteFileA((held[i].first + ".held").c_str());
    }
    ASSERT_TRUE(running.Start(Quoted(image) + " 0 60000"));
    // Its image is mapped once the program has started: then it no longer opens for writing.
    WaitUntil(
        [&] {
          HANDLE probe =
              CreateFileA(image.c_str(), GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
          if (probe == INVALID_HANDLE_VALUE) return true;
          CloseHandle(probe);
          return false;
        },
        4000, 10);
    row.installation.files = {readDelete, all, read, image, readOnly};
    if (SeesNtFamily()) {
      row.previewed = {
          "File would be removed: " + readDelete,
          "File would be removed: " + all,
          "File would stay, in use; left for deletion at restart: " + read +
              " (held open by another program)",
          "File would stay, in use; left for deletion at restart: " + image +
              " (in use as a program's image)",
          "File would be removed: " + readOnly +
              " (read-only, the attribute would be cleared first)",
      };
    } else {
      for (const std::string& path : {readDelete, all, read}) {
        row.previewed.push_back("File would stay, in use; left for deletion at restart: " + path +
                                " (held open by another program)");
      }
    }
    rows.push_back(row);
  }

  // The uninstaller's move: it makes a file in the temporary directory and moves its own file
  // onto it, copying where that directory lies on another drive. The application's folder
  // goes only when the uninstaller left it.
  const std::string otherDrive = "Z:\\tmp\\velmar-preview-" + pid;
  CreateDirectoryA(otherDrive.c_str(), nullptr);
  const std::string notAFolder = dir_.Write("not-a-folder", "x");
  const struct {
    const char* name;
    std::string temp;
    bool moves;
  } moves[] = {
      {"temporary folder missing", dir_.Path("missing\\"), false},
      {"temporary folder a file", notAFolder + "\\", false},
      {"temporary folder on another drive", otherDrive + "\\", true},
  };
  int moveRow = 0;  // each row's own folder
  for (const auto& move : moves) {
    Row row{move.name, TestInstallation(VersionedName("Preview Move")), move.temp, {}, true};
    row.folder = "move" + std::to_string(++moveRow);
    const std::string folder = dir_.Path(row.folder);
    row.installation.files = {dir_.Write(row.folder + "\\program.exe", "x")};
    row.installation.directories = {folder};
    const std::string copy =
        folder + "\\" + VersionedName("uninstall" + std::to_string(rows.size() + 1) + ".exe");
    if (move.moves) {
      row.previewed = {"Uninstaller would be moved out of the application's folder: " + copy +
                           " to (temporary name)",
                       "Folder would be removed: " + folder};
    } else {
      row.previewed = {"Uninstaller could not be moved out of the application's folder: " + copy,
                       "Folder would stay, not empty: " + folder + " (holds " +
                           copy.substr(copy.rfind('\\') + 1) + ")"};
    }
    rows.push_back(row);
  }

  // Keys whose recorded entries the preview removes one by one: Kept keeps a value of its own
  // after the two it records, whatever the letters' case; Emptied has nothing else, and goes.
  const ScratchKey entries(HKEY_CURRENT_USER, "Software\\VelmarPreviewEntries" + pid);
  const std::string kept = entries.Path("Kept");
  const std::string emptied = entries.Path("Emptied");
  for (const std::string& at : {kept, emptied}) {
    for (const char* name : {"A", "B"}) {
      ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, at, name, "x"));
    }
    ASSERT_TRUE(CreateRegistryKey(HKEY_CURRENT_USER, at + "\\Sub"));
  }
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, kept, "C", "own"));
  {
    Row row{"entries removed one by one", TestInstallation(VersionedName("Preview Entries")), "",
            {}, true};
    row.installation.registry[CurrentUser].subkeys = {
        {3, kept, {{{"A", 1}, {"b", 1}, {"B", 1}}, {{3, "Sub", {}}}}},
        {3, emptied, {{{"A", 1}, {"B", 1}}, {{3, "SUB", {}}}}}};
    const std::string full = "HKEY_CURRENT_USER\\" + kept;
    row.previewed = {
        "Registry value would be removed: " + full + "\\b",
        "Registry value missing: " + full + "\\B",
        "Registry key would be removed: " + full + "\\Sub",
        "Registry key would stay: " + full + " (a value is left: C)",
        "Registry key would be removed: HKEY_CURRENT_USER\\" + emptied,
    };
    rows.push_back(row);
  }

  // A recorded value whose name holds a backslash is that value of its key, not a value of a
  // subkey: Sub keeps its own value X, and so both keys stay.
  const ScratchKey scratch(HKEY_CURRENT_USER, "Software\\VelmarPreviewNames" + pid);
  const std::string key = scratch.Path("K");
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, key, "Sub\\X", "x"));
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, key + "\\Sub", "X", "y"));
  {
    Row row{"value name with a backslash", TestInstallation(VersionedName("Preview Names")), "",
            {}, true};
    row.installation.registry[CurrentUser].subkeys = {
        {1, key, {{{"Sub\\X", 1}}, {{3, "Sub", {}}}}}};
    const std::string full = "HKEY_CURRENT_USER\\" + key;
    row.previewed = {
        "Registry value would be removed: " + full + "\\Sub\\X",
        "Registry key would stay: " + full + "\\Sub (a value is left: X)",
        "Registry key would stay: " + full + " (a subkey is left: Sub)",
    };
    rows.push_back(row);
  }

  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string copy = Pack(row.installation, row.folder);
    const std::string logs = dir_.Path("logs\\");
    CreateDirectoryA(logs.c_str(), nullptr);
    const std::string previewLog = logs + "preview" + std::to_string(copies_) + ".log";
    const std::string runLog = logs + "run" + std::to_string(copies_) + ".log";
    const TemporaryDirectory temp(row.temp);
    const SystemState before = ReadSystemState(dir_.Path(""));
    std::map<std::string, Entry> otherBefore;
    ReadEntries(otherDrive, otherBefore);
    DWORD exitCode = 99;
    ASSERT_TRUE(RunToEnd(Quoted(copy) + " /PREVIEW /NOREMOVE /LOG=" + Quoted(previewLog),
                         exitCode, 30000));
    EXPECT_EQ(exitCode, 1u);
    const std::vector<std::string> changed = Changed(before, ReadSystemState(dir_.Path("")));
    EXPECT_TRUE(changed.empty()) << Lines(changed);
    std::map<std::string, Entry> otherAfter;
    ReadEntries(otherDrive, otherAfter);
    EXPECT_EQ(otherAfter.size(), otherBefore.size())
        << "the preview made a file in the temporary folder";
    EXPECT_TRUE(RegistryValueExists(HKEY_CURRENT_USER, key, "Sub\\X"));

    std::vector<std::string> previewed = ReadLines(previewLog);
    HideMovedName(previewed);
    for (const std::string& line : row.previewed) {
      EXPECT_TRUE(std::find(previewed.begin(), previewed.end(), line) != previewed.end())
          << line << "\nis not in the preview's log:\n" << Lines(previewed);
    }
    if (!row.bothFamilies && !SeesNtFamily()) continue;

    ASSERT_TRUE(RunToEnd(Quoted(copy) + " /SILENT /NOREMOVE /LOG=" + Quoted(runLog), exitCode,
                         30000));
    std::vector<std::string> ran = ReadLines(runLog);
    const std::string moved = HideMovedName(ran);
    if (!moved.empty()) DeleteFileA(moved.c_str());
    ASSERT_FALSE(ran.empty());
    ASSERT_FALSE(previewed.empty());
    ran.erase(ran.begin());
    previewed.erase(previewed.begin());
    std::vector<std::string> expected;
    for (const std::string& line : ran) expected.push_back(InPreviewWords(line));
    for (std::string& line : previewed) line = WithoutNote(line);
    EXPECT_EQ(previewed, expected) << "the run's log:\n" << Lines(ran);
  }
  for (Program& holder : holders) holder.Kill();
  running.Kill();
  ForgetPendingDeletions(dir_.Path(""));
  RemoveTree(otherDrive);
}

// A preview's only outcome is its report: one that cannot be written, in its default place or
// where /LOG= says, ends the preview at once with exit code 0, without a word on the screen.
TEST_F(PreviewRun, WithoutItsReportItDoesNothing) {
  const std::string copy = Pack(TestInstallation(VersionedName("Preview Without Report")));
  const TemporaryDirectory temp(dir_.Path("missing\\"));
  for (const std::string& log : {std::string(), " /LOG=" + Quoted(dir_.Path("missing\\x.log"))}) {
    SCOPED_TRACE(log);
    DWORD exitCode = 99;
    ASSERT_TRUE(RunToEnd(Quoted(copy) + " /PREVIEW" + log, exitCode, 10000))
        << "the preview showed something";
    EXPECT_EQ(exitCode, 0u);
    EXPECT_FALSE(PathExists(dir_.Path("missing")));
  }
}

TEST_F(PreviewRun, StartUpErrorsEndItAsTheyEndARun) {
  // The length of 4 is given because the literal contains zero bytes; without it the string would
  // end at the first of them.
  const std::string corrupt =
      UninstallerWithTail(dir_, VersionedName("corrupt.exe"),
                          std::string("garbage!") + std::string("\x08\x00\x00\x00", 4));
  const std::string log = dir_.Path("corrupt.log");
  DWORD exitCode = 99;
  ASSERT_TRUE(RunToEnd(Quoted(corrupt) + " /PREVIEW /LOG=" + log, exitCode, 10000))
      << "the preview showed the error";
  // A start-up that fails ends with 0, where the completed previews above end with 1.
  EXPECT_EQ(exitCode, 0u);
  const std::vector<std::string> lines = ReadLines(log);
  // Exactly three lines means that no pass wrote anything after the error. It also guards the
  // indexing below.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "Start-up ended: Uninstallation information corrupt. Aborting.");
  EXPECT_EQ(lines[2], "End: exit code 0");
}

}  // namespace
