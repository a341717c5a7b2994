/*
 * Builds the JSON description of an installation from staged folders, registry files and options.
 * Builder first checks the options, then gathers files and folders, merges registry entries and
 * key options into one tree per root, and reads the interface; Build finally puts these together
 * and writes the text. Along the way it collects notes for the user and origins, pairs of a place
 * in the description and the input it came from. OriginOf and OriginFileLine use such pairs to
 * lead a later message back to a file and line.
 */
#include "describe/describe.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "block/installation.h"
#include "block/readable_forms.h"
#include "describe/ascii_case.h"
#include "describe/host_file.h"
#include "describe/reg_file.h"
#include "describe/staged_tree.h"
#include "describe/standard_interface.h"
#include "describe/system_keys.h"
#include "description/code_page.h"
#include "description/description_records.h"
#include "description/file_bytes.h"
#include "description/standard_streams.h"

namespace fs = std::filesystem;

namespace {

bool SamePath(const std::string& a, const std::string& b) {
  return AsciiLowercase(a) == AsciiLowercase(b);
}

// A registry key while the inputs are merged. `values` and `valueOrigins` run in parallel and must
// grow together. `origin` tells which input named the key first, and stays empty for a key that is
// merely on the way to another.
struct KeyNode {
  std::string name;
  bool created = false, owned = false, existing = false;
  std::vector<std::string> values, valueOrigins;
  std::vector<KeyNode> children;
  std::string origin;
};

// Finds the child without regard to case or adds it, so the first spelling met is the one written.
// The reference lasts only until the parent gets another child, because the vector may then move
// its elements.
KeyNode& Child(KeyNode& parent, const std::string& name) {
  for (KeyNode& child : parent.children) {
    if (SamePath(child.name, name)) return child;
  }
  parent.children.push_back(KeyNode());
  parent.children.back().name = name;
  return parent.children.back();
}

// An empty path gives the root itself. Each step can add only below the current node, so the
// pointer to that node stays good during the walk.
KeyNode& Descend(KeyNode& root, const std::vector<std::string>& path) {
  KeyNode* node = &root;
  for (const std::string& name : path) node = &Child(*node, name);
  return *node;
}

// "HKEY_LOCAL_MACHINE\Software\Maker\App" into its root and names.
bool ParseKeyOption(const std::string& text, RegistryRoot& root, std::vector<std::string>& path,
                    std::string& error) {
  const std::vector<std::string> names = SplitKeyPath(text);
  if (!RootFromName(names[0], root)) {
    error = "\"" + text +
            "\" does not start with HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, "
            "HKEY_LOCAL_MACHINE or HKEY_USERS";
    return false;
  }
  if (names.size() == 1) {
    error = "\"" + text + "\" is a root: roots are never removed";
    return false;
  }
  for (size_t i = 1; i < names.size(); ++i) {
    if (names[i].empty()) {
      error = "\"" + text + "\" holds an empty key name";
      return false;
    }
  }
  // The root's name is left out: HKEY_LOCAL_MACHINE\Software\Maker gives {Software, Maker}. `path`
  // is written on success only.
  path.assign(names.begin() + 1, names.end());
  return true;
}

// Serves one run and keeps references to the options and the result, so both must outlive it. The
// steps hand their findings on through the members.
class Builder {
 public:
  Builder(const DescribeOptions& options, DescribeResult& result)
      : options_(options), result_(result) {}

  // What the options alone decide.
  bool CheckArguments(std::string& error) {
    // Also fills codePage_, which Registry needs to read the registry files, so this check has to
    // come first.
    if (!CodePageOption(error)) return false;
    for (const DescribeOptions::Tree& tree : options_.trees) {
      const std::string& to = tree.installPath;
      // "C:" and "C:\" are refused by their length and colon, while "C:\A" has four characters and
      // passes.
      if (to.empty() || to == "\\" || (to.size() <= 3 && to.size() >= 2 && to[1] == ':')) {
        error = "--to: \"" + to +
                "\" is no folder of an installation: a drive's root is never "
                "removed";
        return false;
      }
    }
    // The keys are parsed here just to find errors before any staged folder or input file is read;
    // the results are dropped, and Registry parses the texts again.
    for (const auto& [option, keys] : {std::make_pair("--existing: ", &options_.existingKeys),
                                       std::make_pair("--owned: ", &options_.ownedKeys)}) {
      for (const std::string& text : *keys) {
        RegistryRoot root;
        std::vector<std::string> path;
        if (!ParseKeyOption(text, root, path, error)) {
          error = option + error;
          return false;
        }
      }
    }
    // A missing name is no error when there is a tree, since Build can take the name from its
    // install folder.
    if (options_.application.empty() && options_.trees.empty()) {
      error = "--name: the application needs a name";
      return false;
    }
    return true;
  }

  // The order matters: each step relies on the checks before it, and the first failure ends the
  // run with its own message in `error`.
  bool Build(std::string& error) {
    if (!CheckArguments(error) || !Trees(error) || !Registry(error) || !Interface(error)) {
      return false;
    }
    DescriptionTop top;
    top.schema = options_.schema;
    // A key directly below HKEY_CLASSES_ROOT that --owned names is the installation's own
    // ProgID or file extension: its subtree removal is meant, and pack need not warn about it.
    for (const KeyNode& key : roots_[ClassesRoot].children) {
      if (key.owned) {
        top.noWarn.push_back("hkcr-subtree");
        result_.notes.push_back(key.origin + ": a key directly below HKEY_CLASSES_ROOT that "
                                "the installation owns; \"noWarn\": [\"hkcr-subtree\"] says "
                                "that its removal with its subtree is meant");
        // One entry turns the warning off for the whole description, so the first owned key is
        // enough and further ones get no note.
        break;
      }
    }
    if (!options_.codePage.empty()) top.codePage = CodePageJson(codePage_);
    std::string application = options_.application;
    if (application.empty() && !options_.trees.empty()) {
      std::string to = options_.trees[0].installPath;
      while (!to.empty() && to.back() == '\\') to.pop_back();
      // After the trailing backslashes are gone, "C:\Programs\App\" gives "App"; a path without a
      // backslash is taken whole.
      application =
          to.substr(to.find_last_of('\\') == std::string::npos ? 0 : to.find_last_of('\\') + 1);
      result_.notes.push_back("--name: none given; the application is named \"" + application +
                              "\" after its install folder");
    }
    // Reached when the install path consists of several backslashes: CheckArguments lets that
    // pass, but stripping leaves nothing to name the application after.
    if (application.empty()) {
      error = "--name: the application needs a name";
      return false;
    }
    top.application = application;
    top.interface = interface_;
    for (const DescribeOptions::Shared& file : options_.shared) {
      top.shared.push_back(SharedJson(file.path, file.comServer));
    }
    for (const DescribeOptions::Backup& backup : options_.backups) {
      OrderedJson entry;
      if (!BackupEntry(backup, top.backups.size(), entry, error)) return false;
      top.backups.push_back(entry);
    }
    for (const StagedItem& file : files_) {
      // The list's size before the push is the index the new entry will get, so the origin must be
      // added first. The folders below follow the same rule.
      result_.origins.push_back({FilePlace(top.files.size()), "the staged file " + file.hostPath});
      top.files.push_back(file.path);
    }
    for (const StagedItem& directory : directories_) {
      result_.origins.push_back(
          {DirectoryPlace(top.directories.size()), "the staged folder " + directory.hostPath});
      top.directories.push_back(directory.path);
    }
    RegistryKey registry[kRegistryRootCount];
    for (int index = 0; index < kRegistryRootCount; ++index) {
      const RegistryRoot root = static_cast<RegistryRoot>(index);
      std::vector<std::string> path;
      // `path` starts empty for each root and is lent to the whole recursion, which adds and
      // removes names as it goes down and up.
      registry[index] = Record(roots_[index], RootPlace(root), root, path);
    }
    top.registry = RegistryJson(registry);
    result_.json = DescriptionJson(std::move(top)).dump(2, ' ', false) + "\n";
    return true;
  }

 private:
  const DescribeOptions& options_;
  DescribeResult& result_;
  CodePage codePage_;
  std::vector<StagedItem> files_, directories_;
  // One nameless node per root, indexed by RegistryRoot. It has no flags of its own in the output,
  // since only its values and subkeys are recorded.
  KeyNode roots_[kRegistryRootCount];
  OrderedJson interface_;

  bool CodePageOption(std::string& error) {
    // The default is set before the option is looked at, so codePage_ can be used when no code
    // page was given.
    FindCodePage(kDefaultCodePage, codePage_);
    const std::string& text = options_.codePage;
    if (text.empty()) return true;
    if (text == kLatin1Name) {
      codePage_ = Latin1CodePage();
      return true;
    }
    // At most five digits keep std::stoi within range, and the empty text has already returned
    // above. The test must stand before the call in the condition below, as stoi throws on text
    // without a number.
    const bool digits =
        text.find_first_not_of("0123456789") == std::string::npos && text.size() < 6;
    if (!digits || !FindCodePage(std::stoi(text), codePage_)) {
      error = "--code-page: \"" + text + "\" is not a code page this packer knows (" +
              SupportedCodePages() + ", or latin1)";
      return false;
    }
    return true;
  }

  // Keeps a file from being listed for removal when another pass deals with it. A backup excludes
  // two paths, the copy and the target. The comparison uses the installed path; the host path
  // serves for the note.
  bool Excluded(const std::string& path, const std::string& hostPath) {
    for (const DescribeOptions::Shared& file : options_.shared) {
      if (SamePath(file.path, path)) {
        result_.notes.push_back(hostPath + ": not listed in files: " + path +
                                " is a shared file, which the shared-file pass removes once "
                                "no program counts it");
        return true;
      }
    }
    for (const DescribeOptions::Backup& backup : options_.backups) {
      if (SamePath(backup.copy, path) || SamePath(backup.target, path)) {
        result_.notes.push_back(hostPath + ": not listed in files: " + path +
                                " belongs to a backup, which the backup pass handles");
        return true;
      }
    }
    return false;
  }

  bool Trees(std::string& error) {
    for (const DescribeOptions::Tree& tree : options_.trees) {
      StagedTree staged;
      if (!WalkStagedTree(tree.hostFolder, tree.installPath, staged, error)) {
        error = "--tree " + error;
        return false;
      }
      // Only files are filtered. Folders are all taken, in the order the walk gives them and tree
      // after tree, even if every file in one was excluded.
      for (const StagedItem& file : staged.files) {
        if (!Excluded(file.path, file.hostPath)) files_.push_back(file);
      }
      directories_.insert(directories_.end(), staged.directories.begin(), staged.directories.end());
    }
    return true;
  }

  // Registry files come first, then --existing and --owned, which mark keys in the same trees. A
  // key that a file wrote therefore keeps the file and line as its origin, and "--owned ..." is
  // used only for a key without one.
  bool Registry(std::string& error) {
    for (const std::string& file : options_.regFiles) {
      std::string bytes;
      if (!ReadInputBytes(file, bytes, error, kMaxDescriptionSize)) {
        error = InputName(file) + ": " + error;
        return false;
      }
      std::vector<RegEntry> entries;
      if (!ReadRegFile(bytes, codePage_, entries, error)) {
        error = InputName(file) + ": " + error;
        return false;
      }
      for (const RegEntry& entry : entries) {
        const std::string where = InputName(file) + ": line " + std::to_string(entry.line);
        switch (entry.kind) {
          case RegEntry::Key: {
            KeyNode& key = Descend(roots_[entry.root], entry.path);
            // An empty path means the root itself, which is never removed and so does not count as
            // created. A value entry does not set the mark either; only a key entry does.
            if (!entry.path.empty()) key.created = true;
            if (key.origin.empty()) key.origin = where;
            break;
          }
          case RegEntry::Value: {
            KeyNode& key = Descend(roots_[entry.root], entry.path);
            // Value names are compared without regard to case, so a value written by two files is
            // recorded once, with the spelling and line of the first.
            bool known = false;
            for (const std::string& name : key.values)
              known = known || SamePath(name, entry.valueName);
            if (!known) {
              key.values.push_back(entry.valueName);
              key.valueOrigins.push_back(where);
            }
            break;
          }
          case RegEntry::DeletedKey:
          case RegEntry::DeletedValue:
            result_.notes.push_back(
                where + ": " +
                (entry.kind == RegEntry::DeletedKey ? "deletes a key" : "deletes a value") +
                "; nothing is recorded for it (what the installation removed, the "
                "uninstallation does not put back)");
            break;
        }
      }
    }
    for (const std::string& text : options_.existingKeys) {
      RegistryRoot root;
      std::vector<std::string> path;
      if (!ParseKeyOption(text, root, path, error)) {
        error = "--existing: " + error;
        return false;
      }
      // Descend adds the key if no file wrote it, so it then appears in the description with flags
      // 0, as a key that stays.
      Descend(roots_[root], path).existing = true;
    }
    for (const std::string& text : options_.ownedKeys) {
      RegistryRoot root;
      std::vector<std::string> path;
      if (!ParseKeyOption(text, root, path, error)) {
        error = "--owned: " + error;
        return false;
      }
      KeyNode& key = Descend(roots_[root], path);
      key.owned = true;
      if (key.origin.empty()) key.origin = "--owned " + text;
    }
    return true;
  }

  // A key's record, its values and its subkeys. `path` holds the names from the root down to
  // the key, `place` is the record's place in the description.
  RegistryKey Record(const KeyNode& node, const std::string& place, RegistryRoot root,
                     std::vector<std::string>& path) {
    RegistryKey record;
    for (size_t i = 0; i < node.values.size(); ++i) {
      result_.origins.push_back({ValuePlace(place, i), node.valueOrigins[i]});
      record.values.push_back(RegistryValue());
      record.values.back().name = node.values[i];
    }
    for (const KeyNode& child : node.children) {
      path.push_back(child.name);
      // The place is worked out before the child is added, so that the number of subkeys so far is
      // the child's index. The name pushed above must be popped after the call, or the next
      // sibling would seem to lie below this key.
      const std::string childPlace = SubkeyPlace(place, record.subkeys.size());
      record.subkeys.push_back(Subkey(child, childPlace, root, path));
      path.pop_back();
    }
    return record;
  }

  // A key that the options name or a registry file writes, or one on the way to such a key: an
  // owned key goes with its subtree, so nothing below it is listed; a key that a registry file
  // writes goes once it is empty; the others stay.
  RegistrySubkey Subkey(const KeyNode& node, const std::string& place, RegistryRoot root,
                        std::vector<std::string>& path) {
    using namespace block_format;
    RegistrySubkey subkey;
    subkey.name = node.name;
    // Owned wins over existing: a key named by both options goes with its subtree. A key that was
    // written but existed before gets 0, just like one on the way to another key.
    subkey.flags = node.owned                     ? kRemoveKeyFlag | kWithEverythingFlag
                   : node.created && !node.existing ? kRemoveKeyFlag | kOnlyWhenEmptyFlag
                                                    : 0;
    // The same condition as the middle case of the flags: only a key that would be removed when
    // empty needs this note.
    if (node.created && !node.owned && !node.existing && IsSystemKey(root, path)) {
      std::string key = kRegistryRootNames[root];
      for (const std::string& name : path) key += "\\" + name;
      result_.notes.push_back(node.origin + ": writes " + key +
                              ", a key of the system's that other programs share: it is recorded "
                              "as " + RemoveName(subkey.flags) +
                              ", so it goes when its recorded values were the last in it; "
                              "--existing \"" + key + "\" keeps it in any case");
    }
    // A key on the way has no origin, so OriginOf falls back to the nearest enclosing place that
    // has one.
    if (!node.origin.empty()) result_.origins.push_back({place, node.origin});
    // For an owned key the record stays empty, and the values and subkeys gathered below it leave
    // no origins either.
    if (!node.owned) subkey.key = Record(node, place, root, path);
    return subkey;
  }

  // The staged file that the installation puts at a path, or "".
  std::string StagedHostFile(const std::string& path) const {
    for (const DescribeOptions::Tree& tree : options_.trees) {
      std::string to = tree.installPath;
      while (!to.empty() && to.back() == '\\') to.pop_back();
      // Comparing with the backslash included keeps C:\App from matching C:\Apple\x.dll, and the
      // length test asks for at least one character after it.
      if (path.size() > to.size() + 1 && SamePath(path.substr(0, to.size() + 1), to + "\\")) {
        std::string relative = path.substr(to.size() + 1);
        for (char& c : relative) c = c == '\\' ? '/' : c;
        // With C:\App staged from out, "c:\app\bin\x.dll" becomes out/bin/x.dll. The relative part
        // keeps the letter case given, which counts on a host whose file names are case-sensitive.
        // If the file is not there, the next tree is tried.
        const fs::path host = fs::u8path(tree.hostFolder) / fs::u8path(relative);
        std::error_code code;
        if (fs::is_regular_file(host, code)) return host.u8string();
      }
    }
    return "";
  }

  bool BackupEntry(const DescribeOptions::Backup& backup, size_t index, OrderedJson& entry,
                   std::string& error) {
    Backup record;
    record.backupPath = backup.copy;
    record.targetPath = backup.target;
    // A host file named in the option wins over the staged one, which is looked up by the target's
    // path and not by the copy's.
    const std::string host =
        backup.hostFile.empty() ? StagedHostFile(backup.target) : backup.hostFile;
    if (host.empty()) {
      result_.notes.push_back("--backup " + backup.copy + "=" + backup.target +
                              ": the target as installed is not given, so no version or time is "
                              "recorded: Yes to putting backups back leaves it where it is");
      entry = BackupJson(record, false);
      return true;
    }
    result_.origins.push_back(
        {BackupPlace(index), "--backup " + backup.copy + "=" + backup.target});
    std::string bytes;
    if (!ReadFileBytes(host, bytes, error, kMaxProgramSize)) {
      error = "--backup: " + host + ": " + error;
      return false;
    }
    FindFileVersion(bytes, record.versionMS, record.versionLS);  // none: 0.0.0.0, not written
    if (!LastWriteTime(host, record.timeHigh, record.timeLow, error)) {
      error = "--backup: " + host + ": " + error;
      return false;
    }
    entry = BackupJson(record, true);  // the time as read, whatever it is
    return true;
  }

  // The interface fragment, its file names made relative to the description's folder.
  bool Interface(std::string& error) {
    if (options_.standardInterface) {
      if (!options_.interfaceFile.empty()) {
        error = "--standard-interface: give it or --interface " + options_.interfaceFile +
                ", not both";
        return false;
      }
      // This parse throws on bad JSON, unlike the one for a user's file below, so the built-in
      // text has to be valid.
      interface_ = OrderedJson::parse(StandardInterfaceJson());
      return true;
    }
    if (options_.interfaceFile.empty()) return true;
    const std::string& file = options_.interfaceFile;
    std::string bytes;
    if (!ReadInputBytes(file, bytes, error, kMaxDescriptionSize)) {
      error = "--interface: " + InputName(file) + ": " + error;
      return false;
    }
    // With exceptions turned off, bad input gives a discarded value, which is tested next and then
    // replaced so that interface_ does not keep it.
    interface_ = OrderedJson::parse(bytes, nullptr, false);
    if (interface_.is_discarded() || !interface_.is_object()) {
      error = "--interface: " + InputName(file) +
              ": is not a JSON object with the fields of \"interface\"";
      interface_ = OrderedJson();
      return false;
    }
    // A fragment from standard input names its files from the current folder.
    const fs::path from = IsStandardStreamName(file)
                              ? fs::current_path()
                              : fs::absolute(fs::u8path(file)).parent_path();
    const fs::path to =
        fs::absolute(fs::u8path(options_.outputFolder.empty() ? "." : options_.outputFolder));
    for (OrderedJson* name : InterfaceFileNames(interface_)) {
      if (!name->is_string()) continue;  // pack says what is wrong with it
      // Joining with an absolute name gives that name alone, so full paths in a fragment are kept
      // as the starting point.
      const fs::path named = from / fs::u8path(name->get<std::string>());
      // Works on the text of the paths, so the files need not exist. From /src/ui, "img/a.bmp"
      // seen from /src/out becomes "../ui/img/a.bmp". The result is empty when no relative path
      // can be formed, as between two drives, and then the full path is written.
      const fs::path relative = named.lexically_normal().lexically_relative(to.lexically_normal());
      *name = (relative.empty() ? named.lexically_normal() : relative).generic_u8string();
    }
    return true;
  }
};

}  // namespace

// Runs the check alone on a throwaway result, so a caller can reject bad options before any input
// is read.
bool CheckDescribeArguments(const DescribeOptions& options, std::string& error) {
  DescribeResult unused;
  return Builder(options, unused).CheckArguments(error);
}

// Builds into a local result, so the caller's one is unchanged on failure.
bool MakeDescription(const DescribeOptions& options, DescribeResult& result, std::string& error) {
  DescribeResult built;
  if (!Builder(options, built).Build(error)) return false;
  result = std::move(built);
  return true;
}

// Picks the longest place that begins the message and ends at a token's border: the place
// "/files/1" fits "/files/1: ..." but not "/files/12: ...". An empty place never matches, and
// without a match the answer is "".
std::string OriginOf(const std::string& message,
                     const std::vector<std::pair<std::string, std::string>>& origins) {
  size_t best = 0;
  std::string origin;
  for (const auto& [place, from] : origins) {
    if (place.size() > best && message.compare(0, place.size(), place) == 0 &&
        (message.size() == place.size() || message[place.size()] == '/' ||
         message[place.size()] == ':')) {
      best = place.size();
      origin = from;
    }
  }
  return origin;
}

bool OriginFileLine(const std::string& origin, std::string& file, size_t& line) {
  const std::string marker = ": line ";
  const size_t at = origin.rfind(marker);
  if (at == std::string::npos || at == 0 || at + marker.size() == origin.size()) return false;
  size_t number = 0;
  for (size_t i = at + marker.size(); i < origin.size(); ++i) {
    // The bound is tested before the multiplication, so the number cannot pass 1000000009, which
    // fits even a 32-bit size_t.
    if (origin[i] < '0' || origin[i] > '9' || number > 100000000) return false;
    number = number * 10 + static_cast<size_t>(origin[i] - '0');
  }
  file = origin.substr(0, at);
  line = number;
  return true;
}
