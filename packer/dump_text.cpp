/*
 * Builds the readable text of an installation in one pass, section by section in a fixed order,
 * with a count before each list. The small helpers above turn a single field into words, and
 * DescribeKey walks each registry root by recursion. Everything is appended to one local string
 * stream, so no state outlives a call and an installation gives the same text each time.
 */
#include "dump_text.h"

#include <cstdio>
#include <sstream>

#include "uninstall_block.h"

namespace {

std::string Shown(const std::string& text) { return QuoteBytes(text, false); }

// Each number holds two 16-bit parts, the upper half first. For example 0x00050001 and 0x0A280000
// give 5.1.2600.0.
std::string Version(uint32_t mostSignificant, uint32_t leastSignificant) {
  return std::to_string(mostSignificant >> 16) + "." + std::to_string(mostSignificant & 0xFFFF) +
         "." + std::to_string(leastSignificant >> 16) + "." +
         std::to_string(leastSignificant & 0xFFFF);
}

std::string FileTime(uint32_t high, uint32_t low) {
  // The text needs 19 bytes: "0x", two groups of eight digits and the closing zero. Padding with
  // zeros keeps the low half in its place even when it is small.
  char text[24];
  std::snprintf(text, sizeof text, "0x%08X%08X", static_cast<unsigned>(high),
                static_cast<unsigned>(low));
  return text;
}

// What the uninstaller does with a key of these flags (only the three low bits count).
std::string FlagsMeaning(uint32_t flags) {
  // The order of the tests matters: without kRemoveKey the other two bits have no effect, and
  // kWithEverything wins over kOnlyWhenEmpty when both are set.
  if (!(flags & kRemoveKey)) return "kept";
  if (flags & kWithEverything) return "removed with everything below it";
  if (flags & kOnlyWhenEmpty) return "removed only when no subkey or value is left";
  return "removed when no subkey is left";
}

std::string ActionMeaning(uint32_t action) {
  return action == kDeleteValue ? "delete" : "leave (action " + std::to_string(action) + ")";
}

// The selector is compared as text, so "102" with a command counts as running it, while an empty
// selector, "100" or "101" does not, whatever the command.
bool RunsCommand(const Installation& installation) {
  const std::string& selector = installation.runSelector;
  return !selector.empty() && selector != "100" && selector != "101" &&
         !installation.preUninstallCommand.empty();
}

// Prints a key's values before its subkeys. Each level of recursion adds two spaces to the indent,
// and a key without entries prints nothing.
void DescribeKey(std::ostringstream& out, const RegistryKey& key, const std::string& indent) {
  for (const RegistryValue& value : key.values) {
    out << indent << "value " << Shown(value.name) << ": " << ActionMeaning(value.action) << "\n";
  }
  for (const RegistrySubkey& subkey : key.subkeys) {
    // An empty name would open the parent key itself; the uninstaller walks such an entry like
    // a key that does not exist.
    const std::string meaning =
        subkey.name.empty() ? "skipped with everything recorded below it (an empty name)"
                            : FlagsMeaning(subkey.flags);
    out << indent << "key " << Shown(subkey.name) << ": flags " << subkey.flags << ", "
        << meaning << "\n";
    // Done for a skipped entry too, so that what is recorded below an empty name still shows up in
    // the dump.
    DescribeKey(out, subkey.key, indent + "  ");
  }
}

}  // namespace

std::string DescribeInstallation(const Installation& installation) {
  std::ostringstream out;
  out << "application name: " << Shown(installation.applicationName) << "\n";
  out << "run selector: " << Shown(installation.runSelector) << "\n";
  out << "pre-uninstall command: " << Shown(installation.preUninstallCommand)
      << (RunsCommand(installation) ? " (runs before the removal)" : " (not run)") << "\n";

  if (installation.hasInterface) {
    // The cast makes the stream print a number; a character type would come out as a raw
    // character.
    out << "interface: format byte " << static_cast<int>(installation.formatByte)
        << ", language id " << installation.languageId << "\n";
    out << "  messages: " << installation.messages.size() << "\n";
    for (const Message& message : installation.messages) {
      out << "    " << message.id << ": " << Shown(message.text) << "\n";
    }
    out << "  dialog-template block: " << installation.templateBlock.size() << " bytes\n";
    out << "  images block: " << installation.imagesBlock.size() << " bytes\n";
  } else {
    out << "interface: none (the uninstaller runs silently)\n";
  }

  out << "shared files: " << installation.shared.size() << "\n";
  for (const SharedFile& file : installation.shared) {
    out << "  " << Shown(file.path) << (file.comServer ? " (COM server)" : "") << "\n";
  }
  out << "backups: " << installation.backups.size() << "\n";
  for (const Backup& backup : installation.backups) {
    out << "  " << Shown(backup.backupPath) << " -> " << Shown(backup.targetPath)
        << ", while the target has version " << Version(backup.versionMS, backup.versionLS)
        << " and file time " << FileTime(backup.timeHigh, backup.timeLow) << "\n";
  }
  out << "files: " << installation.files.size() << "\n";
  for (const std::string& file : installation.files) out << "  " << Shown(file) << "\n";
  out << "directories: " << installation.directories.size() << "\n";
  for (const std::string& directory : installation.directories) {
    out << "  " << Shown(directory) << "\n";
  }
  out << "registry:\n";
  for (int root = 0; root < kRegistryRootCount; ++root) {
    // The same index picks the root's key and its name, so both arrays must keep the same order.
    const RegistryKey& key = installation.registry[root];
    const bool empty = key.values.empty() && key.subkeys.empty();
    out << "  " << kRegistryRootNames[root] << (empty ? ": nothing recorded" : "") << "\n";
    DescribeKey(out, key, "    ");
  }
  return out.str();
}
