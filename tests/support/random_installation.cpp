#include "random_installation.h"

#include <algorithm>

#include "support/file_holding.h"
#include "support/scratch_dir.h"
#include "support/uninstaller_copies.h"

namespace {

// The uninstaller folds only a to z in the names it compares; these names hold no other letters.
std::string Upper(const std::string& text) {
  std::string upper = text;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// The four bytes in memory order, as the shared counts are stored and compared.
std::string Dword(DWORD value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

// A text shorter than the prefix does not match: compare stops at the text's end, so "End" does
// not start with "End: ".
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Adds everything below the folder to the snapshot, but not the folder itself. The skipped entries
// must be upper-case full paths without a trailing backslash; a skipped folder is left out with
// all it contains. A folder that cannot be searched adds nothing.
void ReadFolder(const std::string& folder, const std::set<std::string>& skipped, Snapshot& out) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "\\" + name;
    if (skipped.count(Upper(path))) continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      out.folders.insert(Upper(path));
      ReadFolder(path, skipped, out);
    } else {
      out.files[Upper(path)] = ReadWholeFile(path);
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

// Reads a key with all that is below it into memory. The key stays the caller's to close; a subkey
// that cannot be opened is left out.
RegistryTree ReadTree(HKEY key) {
  RegistryTree tree;
  char name[1024];
  for (DWORD index = 0;; ++index) {
    DWORD length = sizeof name;
    DWORD type = 0;
    DWORD size = 0;
    // The first call has no data buffer and only learns the type and size. Any failure, including
    // the end of the values, stops the loop.
    if (RegEnumValueA(key, index, name, &length, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
      break;
    }
    RegistryValueData data{true, type, std::string(size, '\0')};
    // The first call replaced length with the name's length without its NUL. Left like that, the
    // buffer would seem too small for the same name.
    length = sizeof name;
    RegEnumValueA(key, index, name, &length, nullptr, &type,
                  size ? reinterpret_cast<BYTE*>(&data.bytes[0]) : nullptr, &size);
    data.bytes.resize(size);
    tree.values[Upper(name)] = data;
  }
  std::vector<std::string> names;
  for (DWORD index = 0;; ++index) {
    DWORD length = sizeof name;
    if (RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    names.push_back(name);
  }
  for (const std::string& child : names) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(key, child.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) continue;
    tree.subkeys[Upper(child)] = ReadTree(opened);
    RegCloseKey(opened);
  }
  return tree;
}

// The walk of one recorded key over the key's state, as the registry pass makes it.
void WalkRecord(RegistryTree& key, const RegistryKey& record) {
  // Values go first, so that a key whose last value is deleted here can count as empty when its
  // parent's walk decides about it. A value with any other action stays.
  for (const RegistryValue& value : record.values) {
    if (value.action == block_format::kDeleteValueAction) key.values.erase(Upper(value.name));
  }
  for (const RegistrySubkey& entry : record.subkeys) {
    auto found = key.subkeys.find(Upper(entry.name));
    // A missing key or an empty name skips the entry together with everything recorded below it.
    if (entry.name.empty() || found == key.subkeys.end()) continue;
    // The subkeys are settled before the key itself: removing its last subkey is what lets a
    // parent go in the same walk.
    WalkRecord(found->second, entry.key);
    if (!(entry.flags & block_format::kRemoveKeyFlag)) continue;
    bool hasSubkey = !found->second.subkeys.empty();
    if (hasSubkey && (entry.flags & block_format::kWithEverythingFlag)) {
      found->second.subkeys.clear();
      hasSubkey = false;
    }
    const bool hasValue = !found->second.values.empty();
    // The flag for everything outranks the one for empty keys. With neither, subkeys hold a key
    // back but values do not: a key with one value and no subkeys goes on a plain removal and
    // stays when it may go only when empty.
    const bool mayGo = (entry.flags & block_format::kWithEverythingFlag) ? true
                       : (entry.flags & block_format::kOnlyWhenEmptyFlag) ? !hasSubkey && !hasValue
                                                         : !hasSubkey;
    if (mayGo) key.subkeys.erase(found);
  }
}

// Anything "gone" was expected to remain, and anything that "stays" was expected to go. Names are
// already upper case in both trees, so case cannot cause a difference.
void Compare(const std::string& path, const RegistryTree& expected, const RegistryTree& actual,
             std::vector<std::string>& out) {
  for (const auto& value : expected.values) {
    auto found = actual.values.find(value.first);
    if (found == actual.values.end()) {
      out.push_back("value gone: " + path + "\\" + value.first);
    } else if (!(found->second == value.second)) {
      out.push_back("value changed: " + path + "\\" + value.first);
    }
  }
  for (const auto& value : actual.values) {
    if (!expected.values.count(value.first)) out.push_back("value stays: " + path + "\\" + value.first);
  }
  for (const auto& key : expected.subkeys) {
    auto found = actual.subkeys.find(key.first);
    if (found == actual.subkeys.end()) {
      out.push_back("key gone: " + path + "\\" + key.first);
    } else {
      // Only a key present on both sides is entered, so a missing or surplus key gives one line
      // and not one for everything in it.
      Compare(path + "\\" + key.first, key.second, found->second, out);
    }
  }
  for (const auto& key : actual.subkeys) {
    if (!expected.subkeys.count(key.first)) out.push_back("key stays: " + path + "\\" + key.first);
  }
}

// Recorded keys whose flags ask for their removal, as the log names them.
void RemovableKeys(const std::string& path, const RegistryKey& record,
                   std::vector<std::string>& out) {
  // Names keep their recorded spelling because log lines are compared exactly. Keys without the
  // removal flag are still entered, as keys below them may carry it.
  for (const RegistrySubkey& entry : record.subkeys) {
    const std::string child = path + "\\" + entry.name;
    if (entry.flags & block_format::kRemoveKeyFlag) out.push_back(child);
    RemovableKeys(child, entry.key, out);
  }
}

// The tree below a key path ("A\B\C") of a place's tree; null when a key on the way is gone.
const RegistryTree* Find(const RegistryTree& tree, const std::vector<std::string>& names,
                         size_t from) {
  // The first names, up to from, are those of the place itself. For HKEY_CURRENT_USER\Software\T
  // from is 3, and a path of just these three names gives the tree's own root. The result points
  // into the tree and lives no longer than it does.
  const RegistryTree* at = &tree;
  for (size_t i = from; i < names.size(); ++i) {
    auto found = at->subkeys.find(Upper(names[i]));
    if (found == at->subkeys.end()) return nullptr;
    at = &found->second;
  }
  return at;
}

// There is always at least one name: "A\B" gives A and B, and an empty path gives one empty name.
std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> names;
  size_t start = 0;
  for (size_t at; (at = path.find('\\', start)) != std::string::npos; start = at + 1) {
    names.push_back(path.substr(start, at - start));
  }
  names.push_back(path.substr(start));
  return names;
}

}  // namespace

// The root must end with a separator, because names are appended to it directly and Take cuts its
// last character off. Everything random comes from the one state, so adding, removing or
// reordering draws changes the installation that a seed stands for.
RandomInstallation::RandomInstallation(uint32_t seed, const std::string& root,
                                       const std::string& tag, const RandomSizes& sizes)
    : state_(seed * 2654435761u + 0x9E3779B9u), root_(root), tag_(tag), sizes_(sizes) {
  // Xorshift never leaves zero, so a seed that mixes to zero would draw nothing but zeros.
  if (!state_) state_ = 1;
  installation_ = TestInstallation(tag);
  installation_.hasInterface = Chance(90);  // without the bundle a run is silent anyway
  // The order must be that of installation_.registry, since LayOut, ModelRegistry and CheckLog use
  // one index for both.
  places_ = {{HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT", tag + ".x"},
             {HKEY_CURRENT_USER, "HKEY_CURRENT_USER", "Software\\" + tag},
             {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", "Software\\" + tag},
             {HKEY_USERS, "HKEY_USERS", ".DEFAULT\\Software\\" + tag}};
}

// The holder programs are dropped before the registry is cleaned. Each place goes with its "-keep"
// neighbour, and every counted name with its value, including the sentinel's. The files below
// root_ are not deleted here.
RandomInstallation::~RandomInstallation() {
  Release();
  for (const Place& place : places_) {
    DeleteRegistryTree(place.root, place.key);
    DeleteRegistryTree(place.root, place.key + "-keep");
  }
  for (const std::string& name : countNames_) {
    DeleteRegistryValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, name);
  }
}

// The holders are owned through plain pointers, so the list is cleared to let a later call, such
// as the destructor's, find nothing to delete. held_ keeps its paths, because the prediction still
// needs them.
void RandomInstallation::Release() {
  for (Program* holder : holders_) delete holder;
  holders_.clear();
  // Only held files are scheduled; without them the system's list is left alone.
  if (!held_.empty()) ForgetPendingDeletions(root_);
}

uint32_t RandomInstallation::Next() {
  // xorshift32: the same installation for a seed on every machine.
  state_ ^= state_ << 13;
  // From state 1 the three steps give 0x2001, 0x2001 and 0x42021. A state other than zero never
  // becomes zero.
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

std::string RandomInstallation::Mixed(const std::string& name) {
  // One draw for the whole name, so that the installation does not depend on the length of
  // the folder it lies in.
  uint32_t bits = Next() | 1;
  // Setting the lowest bit keeps this local generator away from zero, where it would stick.
  std::string mixed = name;
  for (char& c : mixed) {
    bits ^= bits << 13;
    bits ^= bits >> 17;
    bits ^= bits << 5;
    // About 30 in 100 letters change case. The generator has already moved on by then, for
    // characters that are not letters too.
    if (bits % 100 >= 30) continue;
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return mixed;
}

// The attribute is set last because a read-only file could not be written any more. False means
// that either step failed.
bool RandomInstallation::WriteFile(const std::string& path, const std::string& bytes,
                                   bool readOnly) {
  if (!WriteWholeFile(path, bytes)) return false;
  return !readOnly || SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
}

// Fills the record and, when exists is true, the real key along with it. When it is false nothing
// is written to the registry, which yields records of keys that are not there. The record gets
// names in mixed case and the registry the plain ones, so the uninstaller has to match them
// without regard to case.
void RandomInstallation::MakeKey(const Place& place, const std::string& path, RegistryKey& record,
                                 int depth, bool exists) {
  if (exists && !CreateRegistryKey(place.root, path)) return;
  // Half of the six entries are the delete action. The others are actions for which WalkRecord
  // leaves the value alone.
  const uint32_t actions[] = {block_format::kDeleteValueAction, block_format::kDeleteValueAction, block_format::kDeleteValueAction, 0, 2, 0xFFFFFFFFu};
  const int values = Below(4);
  for (int i = 0; i < values; ++i) {
    // The empty name is the key's default value; it can come up more than once in a record.
    const std::string name = Chance(5) ? std::string() : "Value " + std::to_string(i);
    record.values.push_back({Mixed(name), actions[Below(6)]});
    if (exists && Chance(80)) SetRegistryString(place.root, path, name, "recorded");
  }
  // Values and keys that the installation did not record: a removal may take them only with
  // a key that goes whole.
  const int unrecorded = Below(3);
  for (int i = 0; i < unrecorded && exists; ++i) {
    SetRegistryValue(place.root, path, "Other " + std::to_string(i), REG_DWORD, Dword(Next()));
  }
  // This unrecorded subkey holds its parent back unless the parent is removed with everything in
  // it.
  if (exists && Chance(25)) SetRegistryString(place.root, path + "\\Unrecorded\\Below", "x", "y");
  if (depth >= sizes_.keyDepth) return;
  const int subkeys = sizes_.exact ? sizes_.keyFanout : Below(sizes_.keyFanout + 1);
  for (int i = 0; i < subkeys; ++i) {
    // Every flag value, and now and then bits that mean nothing.
    uint32_t flags = static_cast<uint32_t>(Below(8));
    // The mask clears the low three bits of the noise, so the flags drawn above survive: 5 still
    // ends in binary 101.
    if (Chance(10)) flags |= 0xFFFFFFF8u & Next();
    const std::string name = "Key " + std::to_string(i);
    RegistrySubkey entry{flags, Mixed(name), {}};
    // The child's record is filled before it is copied into the parent's list. A child can exist
    // only where its parent does.
    MakeKey(place, path + "\\" + name, entry.key, depth + 1, exists && Chance(85));
    record.subkeys.push_back(entry);
  }
}

bool RandomInstallation::LayOut() {
  for (const char* folder : {"copies", "logs", "app", "common", "backup"}) {
    CreateDirectoryA((root_ + folder).c_str(), nullptr);
  }
  // Sentinels beside the installation's folder.
  CreateDirectoryA((root_ + "app2").c_str(), nullptr);
  WriteFile(root_ + "app2\\keep.txt", "beside", false);
  WriteFile(root_ + "app.txt", "beside", false);

  // Folders: a tree below app.
  folders_ = {root_ + "app"};
  const int folders = sizes_.exact ? sizes_.folders : Below(sizes_.folders + 1);
  for (int i = 0; i < folders; ++i) {
    const std::string parent = folders_[Below(static_cast<int>(folders_.size()))];
    const std::string folder = parent + "\\" + (Chance(30) ? "Sub folder " : "dir") + std::to_string(i);
    if (!CreateDirectoryA(folder.c_str(), nullptr)) return false;
    folders_.push_back(folder);
    if (Chance(20)) WriteFile(folder + "\\user's own.txt", "kept", Chance(30));
  }
  const auto anyFolder = [&] { return folders_[Below(static_cast<int>(folders_.size()))]; };
  const auto list = [&](const std::string& path) {
    installation_.files.push_back(Chance(10) ? Mixed(path) : path);
    if (Chance(5)) installation_.files.push_back(path);
  };

  const int files = sizes_.exact ? sizes_.files : Below(sizes_.files + 1);
  for (int i = 0; i < files; ++i) {
    const std::string path = anyFolder() + "\\file " + std::to_string(i) + (Chance(50) ? ".dat" : ".exe");
    if (!Chance(10)) {
      if (!WriteFile(path, "installed file " + std::to_string(i), Chance(20))) return false;
      if (static_cast<int>(held_.size()) < sizes_.heldFiles && Chance(8)) held_.push_back(path);
    }
    list(path);
    if (Chance(15)) WriteFile(path + "~", "beside", false);
  }

  const int shared = sizes_.exact ? sizes_.shared : Below(sizes_.shared + 1);
  for (int i = 0; i < shared; ++i) {
    const std::string path = (Chance(20) ? anyFolder() + "\\" : root_ + "common\\") + "shared " +
                             std::to_string(i) + ".dll";
    if (Chance(85)) {
      if (!WriteFile(path, "shared file", Chance(15))) return false;
      if (static_cast<int>(held_.size()) < sizes_.heldFiles && Chance(5)) held_.push_back(path);
    }
    countNames_.push_back(path);
    const DWORD counts[] = {0, 1, 1, 2, 2, 3, 5, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    switch (Below(14)) {
      case 10: break;  // no value: counts as 0
      case 11: SetRegistryValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, path, REG_SZ, std::string("1", 2)); break;
      case 12: SetRegistryValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, path, REG_BINARY, Dword(1)); break;
      case 13: SetRegistryValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, path, REG_DWORD, Dword(1).substr(0, 2)); break;
      default: SetRegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, path, counts[Below(10)]); break;
    }
    const SharedFile line{path, Chance(15)};
    installation_.shared.push_back(line);
    if (Chance(10)) installation_.shared.push_back(line);
    if (Chance(15)) WriteFile(path + ".keep", "beside", false);
  }
  sentinelCount_ = root_ + "common\\sentinel.dll";
  WriteFile(sentinelCount_, "counted by another application", false);
  SetRegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, sentinelCount_, 7);
  countNames_.push_back(sentinelCount_);

  const int backups = sizes_.exact ? sizes_.backups : Below(sizes_.backups + 1);
  for (int i = 0; i < backups; ++i) {
    const std::string copy = root_ + "backup\\backup " + std::to_string(i) + ".bak";
    const std::string target = (Chance(30) ? anyFolder() + "\\" : root_ + "common\\") +
                               "replaced " + std::to_string(i) + ".dll";
    if (Chance(90)) WriteFile(copy, "original " + std::to_string(i), false);
    Backup backup{copy, target, 0, 0, 0, 0};
    bool asLeft = false;
    if (Chance(70)) {
      WriteFile(target, "installed " + std::to_string(i), Chance(20));
      if (Chance(50)) {
        // The target as the installation left it: no version, its own time.
        WIN32_FIND_DATAA found;
        FindClose(FindFirstFileA(target.c_str(), &found));
        backup.timeHigh = found.ftLastWriteTime.dwHighDateTime;
        backup.timeLow = found.ftLastWriteTime.dwLowDateTime;
        asLeft = true;
      } else {
        backup.timeLow = Next();
      }
    }
    installation_.backups.push_back(backup);
    targetsAsLeft_.push_back(asLeft);
    if (Chance(50)) list(target);
  }

  // Folders: listed in shuffled order, or innermost first as an installer lists them, with
  // folders that were never made and now and then one outside the application's folder.
  std::vector<std::string> listed = folders_;
  if (Chance(50)) {
    for (size_t i = listed.size(); i > 1; --i) std::swap(listed[i - 1], listed[Next() % i]);
  } else {
    std::reverse(listed.begin(), listed.end());
  }
  if (Chance(30)) listed.insert(listed.begin() + Below(static_cast<int>(listed.size()) + 1), root_ + "app\\never made");
  if (Chance(10)) listed.push_back(root_ + "backup");
  for (const std::string& folder : listed) {
    installation_.directories.push_back(Chance(10) ? Mixed(folder) : folder);
  }

  for (int root = 0; root < kRegistryRootCount; ++root) {
    const Place& place = places_[root];
    SetRegistryString(place.root, place.key + "-keep", "beside", "x");
    uint32_t flags = static_cast<uint32_t>(Below(8));
    RegistrySubkey entry{flags, place.key, {}};
    MakeKey(place, place.key, entry.key, 1, Chance(90));
    installation_.registry[root].subkeys.push_back(entry);
  }
  if (!LayOutOverlaps(anyFolder)) return false;

  for (const std::string& path : held_) {
    Program* holder = new Program;
    holders_.push_back(holder);
    if (!HoldOpen(*holder, path, 600000)) return false;
  }
  return true;
}

// Drawn after everything else, so that a seed lays out what it laid out before them: files
// in two sections, and lines that name a file under another spelling.
bool RandomInstallation::LayOutOverlaps(const std::function<std::string()>& anyFolder) {
  const auto list = [&](const std::string& path) {
    const std::string spelled = Chance(50) ? Spelled(path) : path;
    installation_.files.push_back(Chance(20) ? Mixed(spelled) : spelled);
  };
  // Shared files that Files lists too.
  const size_t sharedLines = installation_.shared.size();
  for (size_t i = 0; i < sharedLines; ++i) {
    if (Chance(25)) list(installation_.shared[i].path);
  }
  // Backup targets listed again under another spelling or counted as shared files, copies
  // that Files lists, and now and then a target recorded under another spelling.
  for (Backup& backup : installation_.backups) {
    const std::string target = backup.targetPath;
    if (Chance(25)) list(target);
    if (Chance(25)) list(backup.backupPath);
    if (Chance(20)) {
      const std::string line = Chance(30) ? Spelled(target) : target;
      SetCount(line);
      installation_.shared.push_back({line, false});
    }
    if (Chance(15)) backup.targetPath = Spelled(target);
  }
  // Shared files whose line, and with it their count, has another spelling.
  for (int i = 0; i < 2; ++i) {
    if (!Chance(30)) continue;
    const std::string path = (Chance(50) ? anyFolder() + "\\" : root_ + "common\\") +
                             "spelled " + std::to_string(i) + ".dll";
    if (!WriteFile(path, "shared file", Chance(15))) return false;
    const std::string line = Spelled(path);
    SetCount(line);
    installation_.shared.push_back({line, false});
    if (Chance(50)) list(path);
  }
  // The uninstaller itself among the files, by its path or under its folder's short name; and
  // started by its path or its short one.
  if (!copy_.empty()) {
    if (Chance(30)) {
      const size_t slash = copy_.rfind('\\');
      const std::string line =
          Chance(50) ? ShortPath(copy_.substr(0, slash)) + copy_.substr(slash) : copy_;
      spellings_[Upper(line)] = Upper(copy_);
      installation_.files.push_back(line);
    }
    startShort_ = Chance(50);
  }
  return true;
}

std::string RandomInstallation::Spelled(const std::string& path) {
  const size_t slash = path.rfind('\\');
  const std::string folder = path.substr(0, slash);
  const std::string leaf = path.substr(slash + 1);
  std::string spelled;
  switch (Below(4)) {
    case 0: spelled = ShortPath(path); break;
    case 1: spelled = folder + "\\.\\" + leaf; break;
    case 2: spelled = folder + "\\x\\..\\" + leaf; break;
    default: spelled = ShortPath(folder) + "\\.\\" + leaf; break;
  }
  spellings_[Upper(spelled)] = Upper(path);
  return spelled;
}

// The short form of an existing path; of a missing one, its folder's short form and its name.
std::string RandomInstallation::ShortPath(const std::string& path) const {
  char shortPath[MAX_PATH] = {0};
  const DWORD length = GetShortPathNameA(path.c_str(), shortPath, MAX_PATH);
  if (length > 0 && length < MAX_PATH) return shortPath;
  const size_t slash = path.rfind('\\');
  if (slash == std::string::npos || slash < 3) return path;
  return ShortPath(path.substr(0, slash)) + path.substr(slash);
}

std::string RandomInstallation::Identity(const std::string& path) const {
  const auto found = spellings_.find(Upper(path));
  return found == spellings_.end() ? Upper(path) : found->second;
}

std::string RandomInstallation::StartPath() const {
  return startShort_ ? ShortPath(copy_) : copy_;
}

// A count for a shared line added to the others: none, text, or 0 to 3.
void RandomInstallation::SetCount(const std::string& name) {
  countNames_.push_back(name);
  const int kind = Below(6);
  if (kind == 1) {
    SetRegistryValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, name, REG_SZ, std::string("1", 2));
  } else if (kind >= 2) {
    SetRegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, name, static_cast<DWORD>(kind - 2));
  }
}

Snapshot RandomInstallation::Take() const {
  Snapshot snapshot;
  // Without its trailing separator, as ReadFolder adds its own.
  const std::string root = root_.substr(0, root_.size() - 1);
  ReadFolder(root, {Upper(root_ + "copies"), Upper(root_ + "logs")}, snapshot);
  for (const std::string& name : countNames_) {
    snapshot.counts[Upper(name)] = ReadRegistryValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, name);
  }
  for (const Place& place : places_) {
    for (const std::string& key : {place.key, place.key + "-keep"}) {
      const std::string name = std::string(place.rootName) + "\\" + key;
      HKEY opened = nullptr;
      // A missing place is noted as such with an empty tree, so that a later comparison can tell
      // it from an existing but empty key.
      snapshot.placeExists[name] =
          RegOpenKeyExA(place.root, key.c_str(), 0, KEY_READ, &opened) == ERROR_SUCCESS;
      snapshot.places[name] = snapshot.placeExists[name] ? ReadTree(opened) : RegistryTree{};
      if (opened) RegCloseKey(opened);
    }
  }
  return snapshot;
}

Snapshot RandomInstallation::AfterSilentRun(const Snapshot& before) const {
  std::vector<std::string> problems;
  return AfterRun(before, nullptr, problems);
}

Snapshot RandomInstallation::AfterInteractiveRun(const Snapshot& before,
                                                 const std::vector<AskedQuestion>& asked,
                                                 std::vector<std::string>& problems) const {
  return AfterRun(before, &asked, problems);
}

// The passes over the state; asked is null for a silent run. A file is known by its identity,
// so that every spelling of it is the same file.
Snapshot RandomInstallation::AfterRun(const Snapshot& before,
                                      const std::vector<AskedQuestion>* asked,
                                      std::vector<std::string>& problems) const {
  Snapshot s = before;
  // Without the interface bundle a run asks nothing.
  const bool interactive = asked && installation_.hasInterface;
  size_t next = 0;
  const auto ask = [&](Question question, const std::string& text) {
    if (next >= asked->size()) {
      problems.push_back("not asked: " + DescribeQuestion(question, text));
      return Answer::Dismissed;
    }
    const AskedQuestion& got = (*asked)[next++];
    if (got.question != question || (question == Question::SharedFile && got.text != text)) {
      problems.push_back("asked " + DescribeQuestion(got) + " where the model asks " +
                         DescribeQuestion(question, text));
    }
    return got.answer;
  };
  const auto unasked = [&] {
    for (; asked && next < asked->size(); ++next) {
      problems.push_back("asked beyond the model: " + DescribeQuestion((*asked)[next]));
    }
  };
  if (interactive && ask(Question::Confirmation, "") != Answer::Yes) {
    unasked();
    return s;  // the run ends before it changes anything
  }

  std::set<std::string> held;
  for (const std::string& path : held_) held.insert(Upper(path));
  const auto removable = [&](const std::string& identity) {
    return s.files.count(identity) && !held.count(identity);
  };
  std::set<std::string> targets;
  for (const Backup& backup : installation_.backups) targets.insert(Identity(backup.targetPath));
  // What the file pass leaves besides the targets: what the shared and backup passes kept.
  std::set<std::string> kept;
  const RegistryValueData gone{false, REG_NONE, std::string()};

  // Shared files: a count of 2 or more drops by one; at 0 or 1, or without a value, the file
  // goes with its value when the answer says so, unless it is missing (the value goes), a COM
  // server that cannot be unregistered (these files are no libraries) or held: then both stay
  // as they are. A backup's target was there before the installation: it stays, asked
  // nothing, its count lowered. A file kept otherwise has its count written as 0.
  std::map<std::string, bool> answered;  // by the line's text: removed
  bool yesToAll = !interactive;
  bool noToAll = false;
  for (const SharedFile& line : installation_.shared) {
    const std::string file = Identity(line.path);
    RegistryValueData& count = s.counts[Upper(line.path)];
    DWORD value = 0;
    if (count.exists) {
      if (count.type != REG_DWORD || count.bytes.size() != 4) {
        kept.insert(file);
        continue;
      }
      memcpy(&value, count.bytes.data(), 4);
    }
    if (value >= 2 || targets.count(file)) {
      count = RegistryValueData{true, REG_DWORD, Dword(value >= 2 ? value - 1 : 0)};
      kept.insert(file);
      continue;
    }
    bool remove = false;
    const auto found = answered.find(line.path);
    if (found != answered.end()) {
      remove = found->second;
    } else if (noToAll || yesToAll) {
      remove = yesToAll && !noToAll;
    } else {
      switch (ask(Question::SharedFile, line.path)) {
        case Answer::Yes: remove = answered[line.path] = true; break;
        case Answer::No: answered[line.path] = false; break;
        case Answer::YesToAll: remove = yesToAll = true; break;
        case Answer::NoToAll: noToAll = true; break;
        case Answer::Dismissed: break;  // counts as No, for this line alone
      }
    }
    if (!remove) {
      count = RegistryValueData{true, REG_DWORD, Dword(0)};
      kept.insert(file);
    } else if (!s.files.count(file)) {
      count = gone;
    } else if (!line.comServer && removable(file)) {
      s.files.erase(file);
      count = gone;
    } else {
      kept.insert(file);
    }
  }

  // Backups: a silent run discards the copies. A run that asks puts them back on Yes where the
  // target is as the installation left it or missing, discards them on No, and keeps every
  // copy when the question is dismissed. A copy that could not go back stays.
  if (!installation_.backups.empty()) {
    const Answer answer = interactive ? ask(Question::PutBack, kPutBackQuestion) : Answer::No;
    for (size_t i = 0; i < installation_.backups.size(); ++i) {
      const Backup& backup = installation_.backups[i];
      const std::string copy = Identity(backup.backupPath);
      const std::string target = Identity(backup.targetPath);
      bool keepCopy = answer == Answer::Dismissed;
      if (answer == Answer::Yes) {
        if (s.files.count(target) && held.count(target)) {
          keepCopy = true;  // the target cannot be read
        } else if (!s.files.count(target) || targetsAsLeft_[i]) {
          // Put back over a target as the installation left it, or where it is missing; not
          // from a copy that is missing. Wine's copy replaces a read-only target too.
          keepCopy = !s.files.count(copy) || held.count(copy);
          if (!keepCopy) s.files[target] = s.files[copy];
        }
      }
      if (keepCopy) {
        kept.insert(copy);
      } else if (removable(copy)) {
        s.files.erase(copy);
      }
    }
  }
  unasked();

  const std::string self = copy_.empty() ? std::string() : Upper(copy_);
  for (const std::string& line : installation_.files) {
    const std::string file = Identity(line);
    if (file == self || targets.count(file) || kept.count(file)) continue;
    if (removable(file)) s.files.erase(file);
  }
  for (const std::string& folder : installation_.directories) {
    const std::string upper = Upper(folder);
    if (!s.folders.count(upper)) continue;
    const std::string inside = upper + "\\";
    bool empty = true;
    for (const std::string& path : s.folders) empty = empty && !StartsWith(path, inside);
    for (const auto& file : s.files) empty = empty && !StartsWith(file.first, inside);
    if (empty) s.folders.erase(upper);
  }
  ModelRegistry(s);
  return s;
}

void RandomInstallation::ModelRegistry(Snapshot& s) const {
  for (int root = 0; root < kRegistryRootCount; ++root) {
    const std::string name = std::string(places_[root].rootName) + "\\" + places_[root].key;
    // The root's record holds the place as one subkey entry; the roots themselves stay.
    RegistryTree rootKey;
    // A missing place leaves the root empty, so the walk finds nothing to do. The whole path
    // serves as one subkey name here, to match the entry that LayOut recorded.
    if (s.placeExists[name]) rootKey.subkeys[Upper(places_[root].key)] = s.places[name];
    WalkRecord(rootKey, installation_.registry[root]);
    auto found = rootKey.subkeys.find(Upper(places_[root].key));
    s.placeExists[name] = found != rootKey.subkeys.end();
    s.places[name] = s.placeExists[name] ? found->second : RegistryTree{};
  }
}

// An empty result means the run did as predicted. "Gone" marks what was removed too much and
// "stays" what was removed too little.
std::vector<std::string> RandomInstallation::Differences(const Snapshot& expected,
                                                         const Snapshot& actual) {
  std::vector<std::string> out;
  for (const auto& file : expected.files) {
    auto found = actual.files.find(file.first);
    if (found == actual.files.end()) {
      out.push_back("file gone: " + file.first);
    } else if (found->second != file.second) {
      out.push_back("file changed: " + file.first);
    }
  }
  for (const auto& file : actual.files) {
    if (!expected.files.count(file.first)) out.push_back("file stays: " + file.first);
  }
  for (const std::string& folder : expected.folders) {
    if (!actual.folders.count(folder)) out.push_back("folder gone: " + folder);
  }
  for (const std::string& folder : actual.folders) {
    if (!expected.folders.count(folder)) out.push_back("folder stays: " + folder);
  }
  for (const auto& count : expected.counts) {
    // Both snapshots must come from the same installation: only names in the expected one are
    // looked up.
    auto found = actual.counts.find(count.first);
    if (found == actual.counts.end() || !(found->second == count.second)) {
      out.push_back("shared count differs: " + count.first);
    }
  }
  for (const auto& place : expected.placeExists) {
    const bool actualExists = actual.placeExists.count(place.first) && actual.placeExists.at(place.first);
    if (place.second != actualExists) {
      out.push_back(std::string(place.second ? "key gone: " : "key stays: ") + place.first);
    } else if (place.second) {
      // The trees are compared only when the place exists on both sides; otherwise the one line
      // above says it all.
      Compare(place.first, expected.places.at(place.first), actual.places.at(place.first), out);
    }
  }
  return out;
}

std::vector<std::string> RandomInstallation::CheckLog(const std::vector<std::string>& lines,
                                                      const Snapshot& after, bool ntFamily) const {
  std::vector<std::string> out;
  const auto logged = [&](const std::vector<std::string>& candidates) {
    for (const std::string& line : lines) {
      for (const std::string& candidate : candidates) {
        if (line == candidate) return true;
      }
    }
    return false;
  };
  // Windows 95, 98 and ME have no access rights on keys: the NT family alone tests them.
  const std::string check = ntFamily ? "Registry check: passed"
                                     : "Registry check: not needed on this system";
  if (!logged({check, "Registry check: nothing recorded"})) {
    out.push_back("no \"" + check + "\" line");
  }
  const auto named = [&](const std::string& prefix, const std::string& path) {
    for (const std::string& l : lines) {
      if (StartsWith(l, prefix) && l.size() >= path.size() + 2 &&
          l.compare(l.size() - path.size() - 2, std::string::npos, ": " + path) == 0) {
        return true;
      }
    }
    return false;
  };
  // A file in two sections may stay for what the other section says: a line names it.
  std::set<std::string> twice;
  for (const Backup& backup : installation_.backups) {
    twice.insert(Identity(backup.targetPath));
    twice.insert(Identity(backup.backupPath));
  }
  for (const SharedFile& line : installation_.shared) twice.insert(Identity(line.path));
  for (const std::string& file : installation_.files) {
    if (!copy_.empty() && Identity(file) == Upper(copy_)) {
      if (!logged({"File left to the uninstaller's move, it is the uninstaller itself: " + file})) {
        out.push_back("the uninstaller's own file is not left to its move: " + file);
      }
      continue;
    }
    if (!after.files.count(Identity(file))) continue;
    if (twice.count(Identity(file)) ? !named("File ", file)
                                    : !logged({"File in use, left for deletion at restart: " + file,
                                               "File could not be removed: " + file})) {
      out.push_back("a file that stays is not named: " + file);
    }
  }
  for (const std::string& folder : installation_.directories) {
    if (!after.folders.count(Upper(folder))) continue;
    if (!logged({"Folder not removed, not empty: " + folder, "Folder could not be removed: " + folder})) {
      out.push_back("a folder that stays is not named: " + folder);
    }
  }
  for (const SharedFile& line : installation_.shared) {
    if (!after.files.count(Identity(line.path))) continue;
    if (!named("Shared ", line.path)) out.push_back("a shared file that stays is not named: " + line.path);
  }
  // Every recorded key that asked for its removal and is still there is named as not removed.
  for (int root = 0; root < kRegistryRootCount; ++root) {
    std::vector<std::string> keys;
    RemovableKeys(places_[root].rootName, installation_.registry[root], keys);
    const std::string place = std::string(places_[root].rootName) + "\\" + places_[root].key;
    for (const std::string& key : keys) {
      const std::vector<std::string> names = Split(key);
      const std::vector<std::string> placeNames = Split(place);
      if (!after.placeExists.at(place)) continue;
      const RegistryTree* tree = Find(after.places.at(place), names, placeNames.size());
      if (tree && !logged({"Registry key not removed: " + key})) {
        out.push_back("a key that stays is not named: " + key);
      }
    }
  }
  // The end line counts what the lines name.
  int files = 0, folders = 0;
  std::set<std::string> keys;
  std::set<std::string> inUse;
  for (const std::string& line : lines) {
    const std::string prefix = "File in use, left for deletion at restart: ";
    if (StartsWith(line, prefix)) inUse.insert(line.substr(prefix.size()));
  }
  bool scheduled = false;
  for (const std::string& line : lines) {
    for (const char* prefix : {"File in use, left for deletion at restart: ", "File could not be removed: ",
                               "Shared file could not be removed, its count kept: ",
                               "Shared COM server could not be unregistered, its file and count kept: "}) {
      if (StartsWith(line, prefix)) ++files;
    }
    // A backup copy that the backup pass keeps is listed with the files not removed.
    if (StartsWith(line, "Backup ") && line.find(" kept: ") != std::string::npos) ++files;
    if (StartsWith(line, "Folder not removed, not empty: ") || StartsWith(line, "Folder could not be removed: ")) {
      ++folders;
    }
    if (StartsWith(line, "Registry key not removed: ")) keys.insert(Upper(line));
    // By delayed move, or in wininit.ini where the delayed move is refused (Wine refuses it
    // when another program lengthened the list meanwhile).
    for (const std::string way : {"Deletion at restart scheduled by delayed move: ",
                                  "Deletion at restart scheduled in wininit.ini: "}) {
      scheduled = scheduled || (StartsWith(line, way) && inUse.count(line.substr(way.size())));
    }
    // A lowered count is logged as the number it now is.
    const std::string kept = "Shared file kept for its other users, count now ";
    const size_t colon = line.find(": ", kept.size());
    if (StartsWith(line, kept) && colon != std::string::npos) {
      const auto count = after.counts.find(Upper(line.substr(colon + 2)));
      const std::string number = line.substr(kept.size(), colon - kept.size());
      if (count != after.counts.end() && count->second.exists && count->second.bytes.size() == 4) {
        DWORD value = 0;
        memcpy(&value, count->second.bytes.data(), 4);
        // A file listed twice is lowered twice: only its last line says the final number.
        int listings = 0;
        for (const SharedFile& shared : installation_.shared) {
          listings += Upper(shared.path) == count->first;
        }
        if (number != std::to_string(value) && listings == 1) {
          out.push_back("count logged as " + number + ", it is " + std::to_string(value));
        }
      }
    }
  }
  const std::string end = "End: " + std::to_string(files) + " files not removed, " +
                          std::to_string(folders) + " folders not removed, " +
                          std::to_string(keys.size()) + " keys not removed; restart needed: " +
                          (scheduled ? "yes" : "no") + "; exit code 1";
  if (lines.empty() || lines.back() != end) {
    out.push_back("end line \"" + (lines.empty() ? std::string() : lines.back()) + "\", expected \"" + end + "\"");
  }
  return out;
}

// A short summary of the size for test messages. It counts lines, so a file listed twice counts
// twice.
std::string RandomInstallation::Describe() const {
  return std::to_string(installation_.files.size()) + " file lines, " +
         std::to_string(installation_.directories.size()) + " folder lines, " +
         std::to_string(installation_.shared.size()) + " shared lines, " +
         std::to_string(installation_.backups.size()) + " backups, " +
         std::to_string(held_.size()) + " held";
}
