#include "report/installation_warnings.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "block/byte_text.h"
#include "block/readable_forms.h"
#include "window/template_checks.h"

namespace {

bool Separator(char c) { return c == '\\' || c == '/'; }

void WarnIfRelative(Warnings& warnings, const std::string& place, const std::string& path) {
  if (!IsFullPath(path)) {
    AddWarning(&warnings, "relative-path", place,
               QuoteBytes(path) +
                   " is not a full path (a drive and a backslash, such as C:\\App\\a.txt, or "
                   "\\\\server\\share\\...): the uninstaller would take it relative to "
                   "whatever folder it runs in");
  }
}

// Folders as a tree of their names, folded to upper case, so that finding the folders above
// each listed one costs its length, not the length of the list.
struct FolderNode {
  // Each folder owns the folders inside it, so the whole tree lives as long as its root. The raw
  // pointers kept in chains rely on nodes that neither move nor vanish before then.
  std::unordered_map<std::string, std::unique_ptr<FolderNode>> inside;
  // SIZE_MAX marks a folder known only as a step on the way to a listed one. No index is greater,
  // so the test firstListed < i leaves such folders out by itself.
  size_t firstListed = SIZE_MAX;  // the index of the first directory entry naming this folder
  // Limits the report to one warning per folder, however many listed directories lie inside it.
  bool warned = false;
};

// Empty names are dropped, so doubled and trailing separators make no difference: "C:\App\\data/"
// gives "C:", "APP", "DATA". Only the letters a to z are folded; other bytes must match exactly.
std::vector<std::string> FolderNames(const std::string& path) {
  std::vector<std::string> names;
  std::string name;
  for (const char c : path) {
    if (Separator(c)) {
      if (!name.empty()) names.push_back(name);
      name.clear();
    } else {
      name += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
  }
  if (!name.empty()) names.push_back(name);
  return names;
}

void WarnAboutDirectoryOrder(const std::vector<std::string>& directories, Warnings& warnings) {
  FolderNode root;
  std::vector<std::vector<FolderNode*>> chains(directories.size());
  for (size_t i = 0; i < directories.size(); ++i) {
    FolderNode* node = &root;
    for (const std::string& name : FolderNames(directories[i])) {
      std::unique_ptr<FolderNode>& next = node->inside[name];
      if (!next) next.reset(new FolderNode);
      node = next.get();
      chains[i].push_back(node);
    }
    if (node != &root && node->firstListed == SIZE_MAX) node->firstListed = i;
  }
  std::vector<std::pair<size_t, size_t>> found;  // (the folder above, the one inside it)
  for (size_t i = 0; i < directories.size(); ++i) {
    for (size_t level = 0; level + 1 < chains[i].size(); ++level) {
      FolderNode* above = chains[i][level];
      if (above->firstListed < i && !above->warned) {
        above->warned = true;
        found.push_back({above->firstListed, i});
      }
    }
  }
  std::sort(found.begin(), found.end());
  for (const auto& pair : found) {
    AddWarning(&warnings, "directory-order", "/directories/" + std::to_string(pair.first),
               "is listed before " + QuoteBytes(directories[pair.second]) + " (/directories/" +
                   std::to_string(pair.second) +
                   "), which is inside it: directories are removed in the listed order and "
                   "only when empty, so this one stays");
  }
}

bool RemovesSubtree(uint32_t flags) {
  return (flags & block_format::kRemoveKeyFlag) && (flags & block_format::kWithEverythingFlag);
}

size_t NameCount(const std::string& name) { return FolderNames(name).size(); }

// The flags as the uninstaller acts on them: bit 0 alone decides whether anything happens, and
// bit 2 goes before bit 1; the bits above them are never looked at.
uint32_t EffectiveFlags(uint32_t flags) {
  using namespace block_format;
  if (!(flags & kRemoveKeyFlag)) return 0;
  if (flags & kWithEverythingFlag) return kRemoveKeyFlag | kWithEverythingFlag;
  return flags & (kRemoveKeyFlag | kOnlyWhenEmptyFlag);
}

void WarnAboutFlagBits(const RegistryKey& key, const std::string& place, Warnings& warnings) {
  for (size_t i = 0; i < key.subkeys.size(); ++i) {
    const std::string subkeyPlace = place + "/keys/" + std::to_string(i);
    const uint32_t flags = key.subkeys[i].flags, effective = EffectiveFlags(flags);
    if (flags != effective) {
      AddWarning(&warnings, "flag-bits", subkeyPlace + "/flags",
                 "flags " + std::to_string(flags) + " hold bits that mean nothing beside the "
                 "others: the uninstaller reads them as " + std::to_string(effective) + " (" +
                 RemoveName(effective) + ")");
    }
    WarnAboutFlagBits(key.subkeys[i].key, subkeyPlace, warnings);
  }
}

}  // namespace

bool IsFullPath(const std::string& path) {
  // The size is tested first, so the three characters may be read. "C:a.txt" fails, because
  // without a separator after the colon the path depends on the drive's current folder.
  const bool drive = path.size() >= 3 &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                     path[1] == ':' && Separator(path[2]);
  const bool share = path.size() >= 3 && Separator(path[0]) && Separator(path[1]) &&
                     !Separator(path[2]);
  return drive || share;
}

void FindWarnings(const Installation& installation, Warnings& warnings,
                  const char* const* rootKeys) {
  const std::string& selector = installation.runSelector;
  if (!installation.preUninstallCommand.empty() &&
      (selector.empty() || selector == "100" || selector == "101")) {
    AddWarning(&warnings, "run-selector", "/runSelector",
               QuoteBytes(selector) +
                   " keeps the pre-uninstall command from running; leave runSelector out to run "
                   "it");
  }
  if (installation.hasInterface) {
    // Every interactive run asks for these two; the others only when their step comes.
    const struct {
      int32_t id;
      const char* what;
    } asked[] = {{0, "the caption: the window and every message box would have an empty title"},
                 {1, "the confirmation: the run would ask an empty question"}};
    for (const auto& message : asked) {
      bool there = false;
      for (const Message& given : installation.messages) there = there || given.id == message.id;
      if (!there) {
        AddWarning(&warnings, "missing-message", "/interface/messages",
                   "has no message " + std::to_string(message.id) + ", " + message.what);
      }
    }
  }
  if (!installation.hasInterface) {
    AddWarning(&warnings, "no-interface", "/interface",
               "is absent: a run of the copy, even one started from the system's uninstall entry "
               "without options, asks nothing, shows no window and removes everything (describe "
               "--standard-interface writes an interface)");
  }
  if (installation.hasInterface && installation.templateBlock.empty()) {
    AddWarning(&warnings, "no-window", "/interface",
               "has no window template (window, templateFile or templateHex): a run asks its "
               "questions but shows no window");
  }
  if (installation.hasInterface)
    FindTemplateWarnings(installation.templateBlock, installation.imagesBlock, warnings);
  for (size_t i = 0; i < installation.shared.size(); ++i) {
    WarnIfRelative(warnings, "/shared/" + std::to_string(i) + "/path", installation.shared[i].path);
  }
  for (size_t i = 0; i < installation.backups.size(); ++i) {
    const std::string place = "/backups/" + std::to_string(i);
    WarnIfRelative(warnings, place + "/backup", installation.backups[i].backupPath);
    WarnIfRelative(warnings, place + "/target", installation.backups[i].targetPath);
  }
  for (size_t i = 0; i < installation.files.size(); ++i) {
    WarnIfRelative(warnings, "/files/" + std::to_string(i), installation.files[i]);
  }
  for (size_t i = 0; i < installation.directories.size(); ++i) {
    WarnIfRelative(warnings, "/directories/" + std::to_string(i), installation.directories[i]);
  }
  WarnAboutDirectoryOrder(installation.directories, warnings);
  for (int root = 0; root < kRegistryRootCount; ++root) {
    const std::vector<RegistrySubkey>& subkeys = installation.registry[root].subkeys;
    for (size_t i = 0; i < subkeys.size(); ++i) {
      if (RemovesSubtree(subkeys[i].flags) && NameCount(subkeys[i].name) == 1) {
        AddWarning(&warnings, root == ClassesRoot ? "hkcr-subtree" : "root-subtree",
                   "/registry/" + PointerToken(rootKeys[root]) + "/keys/" + std::to_string(i),
                   "removes the key " + QuoteBytes(subkeys[i].name) +
                       " directly below " + kRegistryRootNames[root] +
                       " with its whole subtree, whatever other programs keep there");
      }
    }
  }
  for (int root = 0; root < kRegistryRootCount; ++root) {
    WarnAboutFlagBits(installation.registry[root], "/registry/" + PointerToken(rootKeys[root]),
                      warnings);
  }
}
