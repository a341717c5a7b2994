/*
 * Checks an installation for anything the uninstaller would read back differently, then serialises
 * it into one byte string. BuildPlainBlock runs FindUnwritable first and throws on the first
 * problem, because the appending code escapes nothing and relies on that check. The bytes come out
 * in a fixed order: an optional interface bundle, the name line, four text sections, then the
 * registry records. Both steps take the name line from NameLineStrings, so they agree on which
 * string ends it.
 */
#include "block/block_writer.h"

#include <string>

#include "block/block_format.h"
#include "block/warnings.h"

using namespace block_format;

namespace {

// The name line's strings, without the empty ones at its end (nor their separators).
std::vector<const std::string*> NameLineStrings(const Installation& installation) {
  // The pointers refer into `installation` and must not outlive it. An empty string before a
  // non-empty one stays, so that positions keep their meaning: "App", "" and "cmd" give three
  // strings, while "App", "" and "" give one.
  std::vector<const std::string*> strings = {
      &installation.applicationName, &installation.runSelector, &installation.preUninstallCommand};
  while (!strings.empty() && strings.back()->empty()) strings.pop_back();
  return strings;
}

// The default case prints the byte as it is, which suits a printable one such as '|'; another
// control byte added to a forbidden set needs its own case.
std::string ByteName(char byte) {
  switch (byte) {
    case '\r':
      return "a CR";
    case '\n':
      return "an LF";
    case '\0':
      return "a NUL byte";
    case '\t':
      return "a TAB";
    default:
      return std::string("a '") + byte + "'";
  }
}

// "" when none of the bytes in `forbidden` occurs in the text; else which one and where.
std::string FindByte(const std::string& text, const std::string& forbidden, const char* why) {
  // The set is searched with its full length, so a NUL in it counts. Positions are reported from
  // 1: in "ab\rc" the CR is at character 3.
  const size_t at = text.find_first_of(forbidden);
  if (at == std::string::npos) return "";
  return "holds " + ByteName(text[at]) + " at character " + std::to_string(at + 1) + ", " + why;
}

// The explicit length keeps the NUL in the set; without it the string would end before that byte.
const std::string kLineBreaks("\r\n\0", 3);
const char* const kSplitsLine = "which a line cannot hold";

// Keeps the first problem found and ignores later ones, so callers can run check after check
// without testing in between, and the order of the calls decides what is reported.
class UnwritableSearch {
 public:
  std::string problem;

  // A CR LF-ended line of a text section.
  void Line(const std::string& place, const std::string& line, bool mustBeLong) {
    Check(place, FindByte(line, kLineBreaks, kSplitsLine));
    if (mustBeLong && line.size() <= kShortLine) {
      Check(place, "is only " + Characters(line.size()) +
                       " long, and the uninstaller skips lines of 2 or fewer");
    }
    CheckNotHeaderEnd(place, line);
  }

  // The header search finds a header wherever its bytes occur, and a section ends at the first
  // header of any kind, so no line may end with any header's word.
  void CheckNotHeaderEnd(const std::string& place, const std::string& line) {
    // Comparing the end of the line is enough, since the CR LF written after it completes the
    // header: a line "xShared:" would put "Shared:\r\n" into the block.
    for (const char* word : kSectionWords) {
      if (EndsWith(line, word)) {
        Check(place, std::string("ends with \"") + word +
                         "\", which the uninstaller would take for a section header");
      }
    }
  }

  // Walks a key's record and all below it, extending `place` at each level:
  // "/keys/0/values/1/name" is the second value of the first subkey. Only NUL is forbidden in
  // names, because it ends them in the record; line breaks may stand there.
  void Key(const std::string& place, const RegistryKey& key, int depth) {
    // Roots have depth 0, so subkeys down to depth kMaxKeyNesting pass. Returning here also bounds
    // the recursion, and AppendKeyRecord, which has no limit of its own, depends on it.
    if (depth > kMaxKeyNesting) {
      Check(ShortPointer(place), "nests keys deeper than " + std::to_string(kMaxKeyNesting) +
                                     " levels, more than a registry holds");
      return;
    }
    // An empty value name passes, unlike an empty subkey name: it stands for the key's default
    // value.
    for (size_t i = 0; i < key.values.size() && problem.empty(); ++i) {
      Check(place + "/values/" + std::to_string(i) + "/name",
            FindByte(key.values[i].name, std::string(1, '\0'), "which ends a registry name"));
    }
    for (size_t i = 0; i < key.subkeys.size() && problem.empty(); ++i) {
      const std::string subkeyPlace = place + "/keys/" + std::to_string(i);
      Check(subkeyPlace + "/name",
            FindByte(key.subkeys[i].name, std::string(1, '\0'), "which ends a registry name"));
      if (key.subkeys[i].name.empty()) {
        // The registry opens the parent itself for an empty name, so with the subtree flag
        // everything below the parent would go; the uninstaller skips such a key instead.
        Check(ShortPointer(subkeyPlace + "/name"),
              "is empty: to the registry an empty name is the parent key itself (a subtree "
              "removal would take everything below the parent); the uninstaller skips such a "
              "key with all that is recorded below it");
      }
      Key(subkeyPlace, key.subkeys[i].key, depth + 1);
    }
  }

  // An empty `what` means nothing was found, so the result of FindByte can be passed straight in.
  void Check(const std::string& place, const std::string& what) {
    if (problem.empty() && !what.empty()) problem = place + ": " + what;
  }
};

// Both counts are written even when zero, so an empty key still takes 8 bytes. A key with one
// value "ab" and no subkeys takes 4 + 3 + 4 + 4 = 15.
void AppendKeyRecord(std::string& out, const RegistryKey& key) {
  AppendBE32(out, static_cast<uint32_t>(key.values.size()));
  for (const RegistryValue& value : key.values) {
    out += value.name;
    out += '\0';
    AppendBE32(out, value.action);
  }
  AppendBE32(out, static_cast<uint32_t>(key.subkeys.size()));
  for (const RegistrySubkey& subkey : key.subkeys) {
    AppendBE32(out, subkey.flags);
    out += subkey.name;
    out += '\0';
    AppendKeyRecord(out, subkey.key);
  }
}

// The length counts only the bytes after it, not its own four: a text of 3 bytes takes 7.
void AppendLengthPrefixed(std::string& out, const std::string& bytes) {
  AppendBE32(out, static_cast<uint32_t>(bytes.size()));
  out += bytes;
}

}  // namespace

// Goes through the parts in the order in which they are written, so the problem reported is the
// earliest in the block. rootKeys only affects how the place is spelled.
std::string FindUnwritable(const Installation& installation, const char* const* rootKeys) {
  UnwritableSearch search;
  const struct {
    const char* place;
    const std::string& text;
  } nameStrings[] = {{"/application", installation.applicationName},
                     {"/runSelector", installation.runSelector},
                     {"/preUninstallCommand", installation.preUninstallCommand}};
  // NUL is forbidden here too, because it separates the strings of the name line.
  for (const auto& string : nameStrings) {
    search.Check(string.place,
                 FindByte(string.text, kLineBreaks, "which the name line cannot hold"));
  }
  // The name line ends with its last non-empty string and CR LF. Readers that search the
  // block for "Shared:\r\n" from its start would find it there.
  const std::vector<const std::string*> written = NameLineStrings(installation);
  if (!written.empty()) {
    // NameLineStrings drops strings only from the end and lists them in the order of nameStrings,
    // so the same index fits both. With a selector but no command, `last` is 1 and the place is
    // "/runSelector".
    const size_t last = written.size() - 1;
    search.Check(nameStrings[last].place,
                 EndsWith(*written[last], kSectionWords[Shared])
                     ? "ends with \"Shared:\", the last string of the name line; readers that "
                       "search the block for the Shared header from its start would take the "
                       "end of the name line for it"
                     : "");
  }
  // Without a bundle the name line is the first thing in the block, so its first byte would be
  // taken for the marker. With a bundle in front the name may start with any character the line
  // can hold.
  if (!installation.hasInterface && !installation.applicationName.empty() &&
      installation.applicationName[0] == kInterfaceMarker) {
    search.Check("/application",
                 "starts with '\\', which marks an interface bundle; an installation without "
                 "an interface cannot have a name that starts with it");
  }

  for (size_t i = 0; i < installation.shared.size(); ++i) {
    const SharedFile& file = installation.shared[i];
    const std::string place = "/shared/" + std::to_string(i) + "/path";
    search.Check(place, FindByte(file.path, kLineBreaks, kSplitsLine));
    search.Check(place, FindByte(file.path, "|", "where the uninstaller cuts off the path"));
    // A COM server's line ends with the suffix, not with the path, so its path cannot complete a
    // header.
    if (!file.comServer) search.CheckNotHeaderEnd(place, file.path);
  }
  for (size_t i = 0; i < installation.backups.size(); ++i) {
    const Backup& backup = installation.backups[i];
    const std::string place = "/backups/" + std::to_string(i);
    // TAB separates the fields of a Backups line, so it is forbidden in both paths as well.
    const std::string fieldBreaks = kLineBreaks + '\t';
    search.Check(place + "/backup", FindByte(backup.backupPath, fieldBreaks,
                                             "which a field of a Backups line cannot hold"));
    search.Check(place + "/target", FindByte(backup.targetPath, fieldBreaks,
                                             "which a field of a Backups line cannot hold"));
    // The line ends with a number and has five TABs: never short, never a header's end.
  }
  for (size_t i = 0; i < installation.files.size(); ++i) {
    search.Line("/files/" + std::to_string(i), installation.files[i], true);
  }
  for (size_t i = 0; i < installation.directories.size(); ++i) {
    search.Line("/directories/" + std::to_string(i), installation.directories[i], true);
  }
  for (int root = 0; root < kRegistryRootCount; ++root) {
    search.Key("/registry/" + PointerToken(rootKeys[root]), installation.registry[root], 0);
  }
  return search.problem;
}

// The check runs before the first byte is appended, so a failure leaves no partial block. The
// layer keys are not written: installations that differ only in them give the same block.
std::string BuildPlainBlock(const Installation& installation) {
  const std::string problem = FindUnwritable(installation);
  if (!problem.empty()) throw FormatError(problem);

  std::string block;
  // Built from the inside out, because each length precedes what it counts. The marker and the
  // format byte stand outside the counted bundle. Without an interface the format byte, language,
  // messages, template and images are left out, whatever they hold.
  if (installation.hasInterface) {
    std::string language;
    AppendBE32(language, static_cast<uint32_t>(installation.languageId));
    AppendBE32(language, static_cast<uint32_t>(installation.messages.size()));
    for (const Message& message : installation.messages) {
      // Negative ids keep their bit pattern: -1 is written as FF FF FF FF.
      AppendBE32(language, static_cast<uint32_t>(message.id));
      AppendLengthPrefixed(language, message.text);
    }
    std::string bundle;
    AppendLengthPrefixed(bundle, language);
    AppendLengthPrefixed(bundle, installation.templateBlock);
    AppendLengthPrefixed(bundle, installation.imagesBlock);
    block += kInterfaceMarker;
    block += static_cast<char>(installation.formatByte);
    AppendLengthPrefixed(block, bundle);
  }

  const std::vector<const std::string*> nameStrings = NameLineStrings(installation);
  for (size_t i = 0; i < nameStrings.size(); ++i) {
    // NUL goes between strings, not after the last: "App" and "1" give App NUL 1 CR LF. When all
    // are empty the line is just CR LF.
    if (i) block += '\0';
    block += *nameStrings[i];
  }
  block += "\r\n";

  // Each section's header is written even when the section is empty.
  block += kSectionHeaders[Shared];
  for (const SharedFile& file : installation.shared) {
    block += file.path;
    if (file.comServer) block += kComServerSuffix;
    block += "\r\n";
  }
  block += kSectionHeaders[Backups];
  for (const Backup& backup : installation.backups) {
    block += backup.backupPath + '\t' + backup.targetPath + '\t' +
             std::to_string(backup.versionMS) + '\t' + std::to_string(backup.versionLS) + '\t' +
             std::to_string(backup.timeHigh) + '\t' + std::to_string(backup.timeLow) + "\r\n";
  }
  block += kSectionHeaders[Files];
  for (const std::string& file : installation.files) block += file + "\r\n";
  block += kSectionHeaders[Directories];
  for (const std::string& directory : installation.directories) block += directory + "\r\n";
  block += kSectionHeaders[Registry];
  // Neither a count nor a root's name is written; only the position of a record tells which root
  // it belongs to.
  for (const RegistryKey& root : installation.registry) AppendKeyRecord(block, root);
  return block;
}
