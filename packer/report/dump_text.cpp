/*
 * Turns an Installation into indented text, whether its block was read whole or only up to some
 * part. DescribeInstallation appends section after section to one string stream and returns early
 * when readUpTo says that the rest was not read. It hands the interface to DescribeInterface and
 * each registry root to DescribeKey, which calls itself for the keys below. The small helpers put
 * flags, actions and times into words. The installation is only read, and the stream is the only
 * state passed along.
 */
#include "report/dump_text.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "block/block_reader.h"
#include "block/byte_text.h"
#include "block/message_ids.h"
#include "block/readable_forms.h"
#include "window/bundle_summary.h"
#include "window/template_dump.h"

using namespace block_format;

namespace {

std::string Shown(const std::string& text) { return QuoteBytes(text); }

// An empty result from FileTimeText is taken as a time it cannot write as a date. The two raw
// halves are printed then, so that the recorded value still appears in full.
std::string FileTime(uint32_t high, uint32_t low) {
  const std::string text = FileTimeText(high, low);
  if (!text.empty()) return text;
  return "high " + std::to_string(high) + " low " + std::to_string(low) + " (after the year 9999)";
}

// The flags as a description states them: "ifEmpty (flags 3)", or "flags 7" without a word.
std::string FlagsStated(uint32_t flags) {
  const std::string name = RemoveName(flags);
  return name.empty() ? "flags " + std::to_string(flags)
                      : name + " (flags " + std::to_string(flags) + ")";
}

// What the uninstaller does with a key of these flags (only the three low bits count).
std::string FlagsMeaning(uint32_t flags) {
  // The order of the tests sets which flag wins. Without kRemoveKeyFlag the other two change
  // nothing, and when both of those are set, kWithEverythingFlag decides.
  if (!(flags & kRemoveKeyFlag)) return "kept";
  if (flags & kWithEverythingFlag) return "removed with everything below it";
  if (flags & kOnlyWhenEmptyFlag) return "removed only when no subkey or value is left";
  return "removed when no subkey is left";
}

// Each action other than kDeleteValueAction counts as keep; its number is printed so that an
// unusual code stays visible.
std::string ActionMeaning(uint32_t action) {
  return action == kDeleteValueAction ? "delete" : "keep (action " + std::to_string(action) + ")";
}

// The selector is compared as exact text, so "0100" would count as running the command.
// FindWarnings tests the same three values, and the two must change together.
bool RunsCommand(const Installation& installation) {
  const std::string& selector = installation.runSelector;
  return !selector.empty() && selector != "100" && selector != "101" &&
         !installation.preUninstallCommand.empty();
}

// Nesting is shown by indentation up to this depth; deeper keys carry their level instead, so
// that a deep chain does not print the square of its depth in spaces.
const int kMaxIndentDepth = 16;

// Prints what lies inside a key, not the key's own line: that comes from the caller, which is this
// function for a subkey and DescribeInstallation for a root. Values come before subkeys at the
// same indentation.
void DescribeKey(std::ostringstream& out, const RegistryKey& key, int depth) {
  // Depth 0 gives 4 spaces and depth 16 gives 36. Depth 17 keeps the 36 and starts its lines with
  // "(level 17) ".
  const std::string indent(2 * (2 + std::min(depth, kMaxIndentDepth)), ' ');
  const std::string level = depth > kMaxIndentDepth ? "(level " + std::to_string(depth) + ") " : "";
  for (const RegistryValue& value : key.values) {
    out << indent << level << "value " << Shown(value.name) << ": " << ActionMeaning(value.action)
        << "\n";
  }
  for (const RegistrySubkey& subkey : key.subkeys) {
    // An empty name would open the parent key itself; the uninstaller walks such an entry like
    // a key that does not exist.
    const std::string meaning =
        subkey.name.empty() ? "skipped with everything recorded below it (an empty name)"
                            : FlagsMeaning(subkey.flags);
    out << indent << level << "key " << Shown(subkey.name) << ": " << FlagsStated(subkey.flags)
        << ": " << meaning << "\n";
    // Also descends below an entry with an empty name, so the dump shows everything recorded. The
    // lines there state their own flags, although the line above says they are skipped.
    DescribeKey(out, subkey.key, depth + 1);
  }
}

// The ids that this block's run can ask for: the caption and the confirmation always, the
// registry notice only with a registry to check, the backup question only with backups, the
// shared-file dialog only with shared files, the Details headings and the restart question
// whenever something may stay.
std::vector<int32_t> IdsTheRunMayAskFor(const Installation& installation) {
  // Each id listed here must be known to FindMessageUse, because DescribeInterface uses the result
  // for a missing id without testing it for null.
  std::vector<int32_t> ids = {0, 1};
  bool registry = false;
  for (const RegistryKey& root : installation.registry) {
    // Looking at the root's own values and subkeys is enough, since anything deeper hangs below
    // one of those subkeys.
    registry = registry || !root.values.empty() || !root.subkeys.empty();
  }
  if (registry) ids.push_back(2);
  if (!installation.backups.empty()) ids.push_back(3);
  if (!installation.shared.empty()) ids.insert(ids.end(), {4, 9, 10, 11, 12});
  ids.insert(ids.end(), {5, 6, 7, 8});
  // The shared-file ids lie on both sides of 5 to 8, so the list is built out of order. With
  // registry and shared files but no backups it is 0, 1, 2, 4, 9, 10, 11, 12, 5, 6, 7, 8 before
  // sorting.
  std::sort(ids.begin(), ids.end());
  return ids;
}

void DescribeInterface(std::ostringstream& out, const Installation& installation) {
  out << "interface: format byte " << static_cast<int>(installation.formatByte)
      << ", language id " << installation.languageId << "\n";
  out << "  messages: " << installation.messages.size() << "\n";
  for (const Message& message : installation.messages) {
    const MessageUse* use = FindMessageUse(message.id);
    out << "    " << message.id << ": " << Shown(message.text)
        << (use ? "" : " (never asked for)") << "\n";
  }
  std::string missing;
  for (const int32_t id : IdsTheRunMayAskFor(installation)) {
    // Only the id counts: a message that is there with an empty text is not reported as missing.
    const bool there = std::any_of(installation.messages.begin(), installation.messages.end(),
                                   [&](const Message& message) { return message.id == id; });
    if (!there) missing += "    " + std::to_string(id) + ": " + FindMessageUse(id)->role + "\n";
  }
  if (!missing.empty()) out << "  missing messages that a run may ask for (shown empty):\n" << missing;
  out << "  dialog-template block: " << installation.templateBlock.size() << " bytes\n";
  std::vector<int32_t> shown;
  // Besides returning lines, the call fills shown with the image ids that the check below compares
  // with the images block. It runs once, before the first line is printed.
  for (const std::string& line : SummarizeTemplate(installation.templateBlock, &shown)) {
    out << "    " << line << "\n";
  }
  out << DescribeWindow(installation.templateBlock, "    ");
  const std::vector<int32_t> heldIds = ImageIds(installation.imagesBlock);
  const std::set<int32_t> held(heldIds.begin(), heldIds.end());
  // A set, so that two controls showing the same absent image give one entry, and the ids print in
  // ascending order.
  std::set<int32_t> lacking;
  for (const int32_t id : shown) {
    if (!held.count(id)) lacking.insert(id);
  }
  if (!lacking.empty()) {
    std::string ids;
    for (const int32_t id : lacking) ids += (ids.empty() ? "" : ", ") + std::to_string(id);
    out << "    controls show images that the images block lacks (they show none): " << ids
        << "\n";
  }
  out << "  images block: " << installation.imagesBlock.size() << " bytes\n";
  for (const std::string& line : SummarizeImages(installation.imagesBlock)) {
    out << "    " << line << "\n";
  }
}

}  // namespace

std::string DescribeInstallation(const Installation& installation, BlockPart readUpTo) {
  std::ostringstream out;
  // These comparisons depend on the order of the BlockPart values: a part is printed in full only
  // when readUpTo lies beyond it.
  if (readUpTo > BlockPart::NameLine) {
    out << "application name: " << Shown(installation.applicationName) << "\n";
    out << "run selector: " << Shown(installation.runSelector) << "\n";
    out << "pre-uninstall command: " << Shown(installation.preUninstallCommand)
        << (RunsCommand(installation) ? " (runs before the removal)" : " (not run)") << "\n";
  }
  if (!installation.hasInterface) {
    out << "interface: none (the uninstaller runs silently)\n";
  } else if (readUpTo == BlockPart::Interface) {
    // Reading stopped within the interface, so only the format byte is stated. The full
    // description would list messages as missing that were merely not reached.
    out << "interface: format byte " << static_cast<int>(installation.formatByte) << "\n";
  } else {
    DescribeInterface(out, installation);
  }
  // Shared files, backups, files and directories stand or fall together: if reading stopped among
  // them, none of the four lists is printed.
  if (readUpTo <= BlockPart::Sections) return out.str();

  out << "shared files: " << installation.shared.size() << "\n";
  for (const SharedFile& file : installation.shared) {
    out << "  " << Shown(file.path) << (file.comServer ? " (COM server)" : "") << "\n";
  }
  out << "backups: " << installation.backups.size() << "\n";
  for (const Backup& backup : installation.backups) {
    out << "  " << Shown(backup.backupPath) << " -> " << Shown(backup.targetPath)
        << ", while the target has version " << VersionText(backup.versionMS, backup.versionLS)
        << " and file time " << FileTime(backup.timeHigh, backup.timeLow) << "\n";
  }
  out << "files: " << installation.files.size() << "\n";
  for (const std::string& file : installation.files) out << "  " << Shown(file) << "\n";
  out << "directories: " << installation.directories.size() << "\n";
  for (const std::string& directory : installation.directories) {
    out << "  " << Shown(directory) << "\n";
  }
  if (readUpTo <= BlockPart::Registry) return out.str();

  out << "registry:\n";
  for (int root = 0; root < kRegistryRootCount; ++root) {
    // The same index picks the root's key and its name, so the registry array and
    // kRegistryRootNames must keep the same order.
    const RegistryKey& key = installation.registry[root];
    const bool empty = key.values.empty() && key.subkeys.empty();
    out << "  " << kRegistryRootNames[root] << (empty ? ": nothing recorded" : "") << "\n";
    DescribeKey(out, key, 0);
  }
  return out.str();
}
