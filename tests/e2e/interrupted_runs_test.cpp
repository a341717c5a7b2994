// Silent removals of a large installation killed part way, each followed by a second run of a
// fresh copy of the same uninstaller. At the kill, only what one whole run removes may be gone
// (the backup targets among what stays); after the second run, the installation is gone as
// after one uninterrupted run.
//
// The kill points are spread over the work of a whole run: the items it removes, in the order
// of its passes, are watched, and the run is killed as soon as the item at the point is gone.
// VELMAR_INTERRUPT_POINTS sets their number for each run (default 4, in each of the five
// systems that the suite runs as; 20 for the full set).
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <set>
#include <string>
#include <vector>

#include "e2e/windows_version.h"
#include "support/host_paths.h"
#include "support/random_installation.h"
#include "support/registry_state.h"
#include "support/robot.h"
#include "support/scratch_dir.h"
#include "support/uninstaller_copies.h"
#include "block/block_format.h"
#include "block/block_writer.h"
#include "block/stored_block.h"

namespace {

const uint32_t kSeed = 20261221;

RandomSizes LargeInstallation() {
  RandomSizes sizes;
  sizes.files = 300;
  sizes.folders = 40;
  sizes.shared = 40;
  sizes.backups = 30;
  sizes.keyDepth = 4;
  sizes.keyFanout = 3;
  sizes.heldFiles = 0;
  sizes.exact = true;
  return sizes;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

// True when every key and value of the inner tree is in the outer one.
bool Within(const RegistryTree& inner, const RegistryTree& outer) {
  for (const auto& value : inner.values) {
    if (!outer.values.count(value.first) || !(outer.values.at(value.first) == value.second)) {
      return false;
    }
  }
  for (const auto& key : inner.subkeys) {
    if (!outer.subkeys.count(key.first) || !Within(key.second, outer.subkeys.at(key.first))) {
      return false;
    }
  }
  return true;
}

bool AsDword(const RegistryValueData& data, DWORD& value) {
  if (!data.exists || data.type != REG_DWORD || data.bytes.size() != 4) return false;
  memcpy(&value, data.bytes.data(), 4);
  return true;
}

size_t KeyCount(const RegistryTree& tree) {
  size_t count = 1;
  for (const auto& key : tree.subkeys) count += KeyCount(key.second);
  return count;
}

// What may be true at any moment of a run: only what the whole run removes is gone, and
// nothing that stays has changed. A count is as it was, or as the whole run leaves it, or, for
// a file listed more than once, lowered fewer times.
std::vector<std::string> PartOfOneRun(const Snapshot& before, const Snapshot& whole,
                                      const Snapshot& now) {
  std::vector<std::string> out;
  for (const auto& file : now.files) {
    if (!before.files.count(file.first) || before.files.at(file.first) != file.second) {
      out.push_back("file new or changed: " + file.first);
    }
  }
  for (const auto& file : whole.files) {
    if (!now.files.count(file.first)) out.push_back("file gone that a whole run keeps: " + file.first);
  }
  for (const std::string& folder : whole.folders) {
    if (!now.folders.count(folder)) out.push_back("folder gone that a whole run keeps: " + folder);
  }
  for (const auto& count : now.counts) {
    const RegistryValueData& was = before.counts.at(count.first);
    const RegistryValueData& end = whole.counts.at(count.first);
    if (count.second == was || count.second == end) continue;
    DWORD now32 = 0, was32 = 0, end32 = 0;
    if (!AsDword(count.second, now32) || !AsDword(was, was32) || !AsDword(end, end32) ||
        !(now32 < was32 && now32 > end32)) {
      out.push_back("shared count neither as before nor as after: " + count.first);
    }
  }
  for (const auto& place : now.placeExists) {
    if (place.second && !Within(now.places.at(place.first), before.places.at(place.first))) {
      out.push_back("registry entries new or changed below " + place.first);
    }
    if (whole.placeExists.at(place.first) &&
        (!place.second || !Within(whole.places.at(place.first), now.places.at(place.first)))) {
      out.push_back("registry entries gone that a whole run keeps below " + place.first);
    }
  }
  return out;
}

// How far a run got: the share of what the whole run removes that is gone.
std::string Progress(const Snapshot& before, const Snapshot& whole, const Snapshot& now) {
  const auto gone = [](size_t from, size_t to, size_t at) {
    return std::to_string(from - at) + "/" + std::to_string(from - to);
  };
  size_t keysBefore = 0, keysWhole = 0, keysNow = 0;
  for (const auto& place : before.places) {
    if (before.placeExists.at(place.first)) keysBefore += KeyCount(place.second);
    if (whole.placeExists.at(place.first)) keysWhole += KeyCount(whole.places.at(place.first));
    if (now.placeExists.at(place.first)) keysNow += KeyCount(now.places.at(place.first));
  }
  return "files " + gone(before.files.size(), whole.files.size(), now.files.size()) +
         ", folders " + gone(before.folders.size(), whole.folders.size(), now.folders.size()) +
         ", keys " + gone(keysBefore, keysWhole, keysNow);
}

std::string Upper(const std::string& text) {
  std::string upper = text;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// An item that a whole run removes: a file or folder (root null), or a key.
struct Marker {
  HKEY root;
  std::string path;
  bool Gone() const {
    if (!root) return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return true;
    RegCloseKey(key);
    return false;
  }
};

bool KeyIn(const Snapshot& snapshot, const std::string& place, const std::vector<std::string>& below) {
  if (!snapshot.placeExists.at(place)) return false;
  const RegistryTree* tree = &snapshot.places.at(place);
  for (const std::string& name : below) {
    auto found = tree->subkeys.find(Upper(name));
    if (found == tree->subkeys.end()) return false;
    tree = &found->second;
  }
  return true;
}

// The registry pass removes a key after everything recorded below it.
void KeysInWalkOrder(const RegistrySubkey& entry, HKEY root, const std::string& place,
                     const std::string& path, std::vector<std::string> below,
                     const Snapshot& before, const Snapshot& whole, std::vector<Marker>& out) {
  for (const RegistrySubkey& sub : entry.key.subkeys) {
    std::vector<std::string> deeper = below;
    deeper.push_back(sub.name);
    KeysInWalkOrder(sub, root, place, path + "\\" + sub.name, deeper, before, whole, out);
  }
  if (KeyIn(before, place, below) && !KeyIn(whole, place, below)) out.push_back({root, path});
}

// What a whole run removes, in the order it removes it.
std::vector<Marker> RemovalOrder(const Installation& installation, const Snapshot& before,
                                 const Snapshot& whole) {
  std::vector<Marker> out;
  std::set<std::string> seen;
  const auto file = [&](const std::string& path) {
    const std::string upper = Upper(path);
    if (before.files.count(upper) && !whole.files.count(upper) && seen.insert(upper).second) {
      out.push_back({nullptr, path});
    }
  };
  for (const SharedFile& shared : installation.shared) file(shared.path);
  for (const Backup& backup : installation.backups) file(backup.backupPath);
  for (const std::string& path : installation.files) file(path);
  for (const std::string& folder : installation.directories) {
    const std::string upper = Upper(folder);
    if (before.folders.count(upper) && !whole.folders.count(upper) && seen.insert(upper).second) {
      out.push_back({nullptr, folder});
    }
  }
  const HKEY roots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS};
  const char* names[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                         "HKEY_USERS"};
  for (int root = 0; root < kRegistryRootCount; ++root) {
    for (const RegistrySubkey& entry : installation.registry[root].subkeys) {
      KeysInWalkOrder(entry, roots[root], std::string(names[root]) + "\\" + entry.name,
                      entry.name, {}, before, whole, out);
    }
  }
  return out;
}

// The uninstaller's own file, moved to the temporary folder by a run: found by its bytes.
void RemoveMovedCopies(const std::string& bytes) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((std::string(temp) + "uni*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string path = std::string(temp) + found.cFileName;
    if (found.nFileSizeLow == bytes.size() && ReadWholeFile(path) == bytes) DeleteFileA(path.c_str());
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

class InterruptedRuns : public testing::Test {
protected:
  struct Point {
    ScratchDir dir;
    RandomInstallation installation;
    std::string copy, bytes;
    Snapshot before, whole;
    Point(int number, const std::string& tag)
        : dir("interrupted-" + std::to_string(number)),
          installation(kSeed, dir.Path(""), tag, LargeInstallation()) {}
  };

  // Lays out the installation afresh and packs a copy of the uninstaller for it.
  bool Prepare(Point& point) {
    if (!point.installation.LayOut()) return false;
    point.before = point.installation.Take();
    point.whole = point.installation.AfterSilentRun(point.before);
    point.copy = point.installation.CopyPath(VersionedName("uninstall.exe"));
    point.bytes = BuildUninstallerCopy(stub_, point.installation.installation());
    return WriteWholeFile(point.copy, point.bytes);
  }
  std::string CommandLine(const Point& point, const std::string& log) const {
    return Quoted(point.copy) + " /SILENT /NOREMOVE /LOG=" + Quoted(point.installation.LogPath(log));
  }

  std::string stub_ = ReadWholeFile(UninstallerPath());
  std::string tag_ = "VelmarKilled" + std::to_string(GetCurrentProcessId()) + "-";
};

TEST_F(InterruptedRuns, SecondRunFinishesWhatAKilledRunLeft) {
  const char* setting = getenv("VELMAR_INTERRUPT_POINTS");
  const int points = setting && *setting ? atoi(setting) : 4;

  // One uninterrupted run: its outcome, and the items it removes, in order.
  std::vector<Marker> order;
  {
    Point point(0, tag_ + "0");
    ASSERT_TRUE(Prepare(point)) << point.installation.Describe();
    const DWORD start = GetTickCount();
    DWORD exitCode = 99;
    ASSERT_TRUE(RunToEnd(CommandLine(point, "whole.log"), exitCode, 60000));
    const DWORD length = GetTickCount() - start;
    EXPECT_EQ(exitCode, 1u);
    const Snapshot after = point.installation.Take();
    const std::vector<std::string> problems = RandomInstallation::Differences(point.whole, after);
    EXPECT_TRUE(problems.empty()) << Lines(problems);
    RemoveMovedCopies(point.bytes);
    order = RemovalOrder(point.installation.installation(), point.before, point.whole);
    printf("interrupted runs: %s; one whole run removes %u items in %lu ms\n",
           point.installation.Describe().c_str(), static_cast<unsigned>(order.size()),
           static_cast<unsigned long>(length));
  }
  ASSERT_GT(order.size(), static_cast<size_t>(points));

  int releasedTwice = 0;
  for (int k = 1; k <= points; ++k) {
    SCOPED_TRACE("kill point " + std::to_string(k));
    Point point(k, tag_ + std::to_string(k));
    ASSERT_TRUE(Prepare(point));
    // Items of another point's installation: the same names in this point's folder and keys.
    Marker marker = order[order.size() * static_cast<size_t>(k) / static_cast<size_t>(points + 1)];
    // Names are compared in upper case, as the file system and the registry do.
    marker.path = Upper(marker.path);
    const std::string from = Upper("interrupted-0-"), to = Upper("interrupted-" + std::to_string(k) + "-");
    const std::string fromTag = Upper(tag_ + "0"), toTag = Upper(tag_ + std::to_string(k));
    for (const auto& swap : {std::make_pair(from, to), std::make_pair(fromTag, toTag)}) {
      const size_t at = marker.path.find(swap.first);
      if (at != std::string::npos) marker.path.replace(at, swap.first.size(), swap.second);
    }
    ASSERT_FALSE(marker.Gone()) << marker.path << " " << point.before.files.count(marker.path)
                                << " " << point.installation.Describe() << " " << GetLastError();
    Program first;
    ASSERT_TRUE(first.Start(CommandLine(point, "first.log")));
    const DWORD start = GetTickCount();
    while (first.Running() && !marker.Gone() && GetTickCount() - start < 60000) Sleep(0);
    const bool ended = !first.Running();
    first.Kill();
    DWORD exitCode = 99;
    const Snapshot killed = point.installation.Take();
    printf("  point %d: killed after %lu ms, once %s was gone%s: %s gone\n", k,
           static_cast<unsigned long>(GetTickCount() - start), marker.path.c_str(),
           ended ? " (it had ended)" : "", Progress(point.before, point.whole, killed).c_str());
    std::vector<std::string> problems = PartOfOneRun(point.before, point.whole, killed);
    EXPECT_TRUE(problems.empty()) << "at the kill:\n" << Lines(problems);

    // A fresh copy of the same uninstaller, where the first one was.
    RemoveMovedCopies(point.bytes);
    ASSERT_TRUE(WriteWholeFile(point.copy, point.bytes));
    ASSERT_TRUE(RunToEnd(CommandLine(point, "second.log"), exitCode, 60000));
    EXPECT_EQ(exitCode, 1u);
    const Snapshot after = point.installation.Take();
    std::vector<std::string> lines = ReadLines(point.installation.LogPath("second.log"));
    if (!lines.empty()) lines.erase(lines.begin());
    problems = RandomInstallation::Differences(point.installation.AfterSilentRun(killed), after);
    const std::vector<std::string> logProblems =
        point.installation.CheckLog(lines, after, SeesNtFamily());
    problems.insert(problems.end(), logProblems.begin(), logProblems.end());
    EXPECT_TRUE(problems.empty()) << "after the second run:\n" << Lines(problems);

    // As after one run, but for shared files whose count the killed run had lowered already:
    // the second run cannot know that, lowers the count again, and at one takes the file.
    problems.clear();
    std::set<std::string> lowered;
    for (const auto& count : killed.counts) {
      DWORD now = 0, was = 0;
      if (AsDword(count.second, now) && AsDword(point.before.counts.at(count.first), was) &&
          now < was) {
        lowered.insert(count.first);
      }
    }
    releasedTwice += static_cast<int>(lowered.size());
    for (const std::string& problem : RandomInstallation::Differences(point.whole, after)) {
      const size_t colon = problem.find(": ");
      if (colon != std::string::npos && lowered.count(problem.substr(colon + 2))) continue;
      problems.push_back(problem);
    }
    EXPECT_TRUE(problems.empty()) << "not as after one run:\n" << Lines(problems);
    RemoveMovedCopies(point.bytes);
  }
  printf("interrupted runs: %d shared counts lowered by the killed run and again by the second\n",
         releasedTwice);
}

}  // namespace
