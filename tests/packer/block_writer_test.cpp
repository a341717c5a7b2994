// The plain block's exact bytes, and what the writer refuses.
#include <functional>

#include <gtest/gtest.h>

#include "block/block_writer.h"
#include "block/byte_text.h"
#include "block/stored_block.h"

using namespace std::string_literals;

namespace {

// An installation with nothing recorded still writes all five headers in this order, followed by
// the four registry roots. Each root takes two 32-bit counts, one of values and one of subkeys, so
// the empty roots come to 4 x 8 = 32 zero bytes.
const std::string kEmptySections =
    "Shared:\r\nBackups:\r\nFiles:\r\nDirectories:\r\nRegistry:\r\n"s + std::string(32, '\0');

// Clearing hasInterface makes the block open with the name line instead of an interface bundle.
// The other fields keep their defaults, so a test sees only what it sets itself.
Installation Silent(const std::string& name) {
  Installation installation;
  installation.hasInterface = false;
  installation.applicationName = name;
  return installation;
}

TEST(PlainBlock, WithoutInterfaceStartsWithTheNameLineAndEmptyRootsAreZeros) {
  EXPECT_EQ(BuildPlainBlock(Silent("App")), "App\r\n" + kEmptySections);
}

TEST(PlainBlock, NameLineLeavesOutTrailingEmptyStrings) {
  // NULs join name, selector and command, and the line stops after the last string that is not
  // empty. An empty string before a filled one keeps its place: "A" with command "c" gives A, NUL,
  // NUL, c. The s suffix is needed because a plain literal would end at its first NUL.
  const struct {
    std::string name, selector, command, line;
  } cases[] = {
      {"A", "", "", "A"},
      {"A", "1", "", "A\x00" "1"s},
      {"A", "", "c", "A\x00\x00" "c"s},
      {"A", "101", "c d", "A\x00" "101\x00" "c d"s},
      {"", "", "c", "\x00\x00" "c"s},
      {"", "", "", ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE("line " + QuoteBytes(row.line));
    Installation installation = Silent(row.name);
    installation.runSelector = row.selector;
    installation.preUninstallCommand = row.command;
    EXPECT_EQ(BuildPlainBlock(installation), row.line + "\r\n" + kEmptySections);
  }
}

TEST(PlainBlock, HoldsBundleSectionsAndRegistryTreeInOrder) {
  Installation installation;
  installation.applicationName = "App";
  installation.runSelector = "1";
  installation.preUninstallCommand = "c.exe";
  installation.formatByte = 7;
  installation.languageId = 1031;
  // Message ids are signed: -1 is written as ff ff ff ff.
  installation.messages = {{0, "T"}, {-1, "Ab"}};
  installation.templateBlock = "TT";
  installation.shared = {{"S.DLL", false}, {"X.OCX", true}};
  // 4294967295 is the largest 32-bit value; written as a signed number it would come out as -1.
  installation.backups = {{"b", "t", 65536, 1, 2, 4294967295u}};
  installation.files = {"C:\\f"};
  installation.directories = {"C:\\d"};
  RegistrySubkey in{5, "In", {}};
  // The inner key is built first because a subkey holds its own children by value; soft takes a
  // copy of it here.
  RegistrySubkey soft{1, "Soft", {{{"W", 0}}, {in}}};
  installation.registry[CurrentUser] = {{{"V", 1}}, {soft}};
  // A value with an empty name is still a record: its name is the closing NUL alone.
  installation.registry[LocalMachine].values = {{"", 1}};

  // Numbers are big-endian here, and each text follows its id and its length without a closing
  // NUL. The literals are split before "Ab" because A is a hex digit and would be read into the
  // escape. The size is 8 + 9 + 10 = 27 = 0x1B, which the bundle repeats as the block's length.
  const std::string language =
      "\x00\x00\x04\x07"  // language id 1031
      "\x00\x00\x00\x02"  // two entries
      "\x00\x00\x00\x00" "\x00\x00\x00\x01" "T"
      "\xff\xff\xff\xff" "\x00\x00\x00\x02" "Ab"s;
  ASSERT_EQ(language.size(), 0x1Bu);
  // Each of the three blocks carries its length in front, and an empty one keeps its four zero
  // bytes: 4 + 27 + 4 + 2 + 4 = 41 = 0x29.
  const std::string bundle = "\x00\x00\x00\x1B"s + language + "\x00\x00\x00\x02" "TT"s +
                             "\x00\x00\x00\x00"s;  // empty images block
  ASSERT_EQ(bundle.size(), 0x29u);
  // A record is the value count, the values, the subkey count and the subkeys, each subkey being
  // its flags, its name and a nested record of the same form. The roots have no names, so only
  // their order tells them apart, and an untouched root must still write its two zero counts.
  const std::string registry =
      "\x00\x00\x00\x00" "\x00\x00\x00\x00"                   // HKEY_CLASSES_ROOT
      "\x00\x00\x00\x01" "V\x00" "\x00\x00\x00\x01"           // HKEY_CURRENT_USER: value V, delete
      "\x00\x00\x00\x01" "\x00\x00\x00\x01" "Soft\x00"        //   one subkey, flags 1
      "\x00\x00\x00\x01" "W\x00" "\x00\x00\x00\x00"           //     value W, leave
      "\x00\x00\x00\x01" "\x00\x00\x00\x05" "In\x00"          //     one subkey, flags 5
      "\x00\x00\x00\x00" "\x00\x00\x00\x00"                   //       empty record
      "\x00\x00\x00\x01" "\x00" "\x00\x00\x00\x01" "\x00\x00\x00\x00"  // HKEY_LOCAL_MACHINE
      "\x00\x00\x00\x00" "\x00\x00\x00\x00"s;                 // HKEY_USERS
  // The backslash marks an interface bundle; the format byte and the bundle's length 0x29 follow.
  // The name line starts straight after the bundle, with no line end between them.
  const std::string expected = "\\\x07\x00\x00\x00\x29"s + bundle +
                               "App\x00" "1\x00" "c.exe\r\n"
                               "Shared:\r\nS.DLL\r\nX.OCX|CTRL\r\n"
                               "Backups:\r\nb\tt\t65536\t1\t2\t4294967295\r\n"
                               "Files:\r\nC:\\f\r\n"
                               "Directories:\r\nC:\\d\r\n"
                               "Registry:\r\n"s + registry;
  const std::string block = BuildPlainBlock(installation);
  // Quoting both sides keeps a failure readable, since the block holds NULs and other control
  // bytes.
  EXPECT_EQ(QuoteBytes(block), QuoteBytes(expected));
}

TEST(PlainBlock, StoredBlockFollowsTheStubAndTheTrailerGivesItsOffset) {
  // Zero bytes before the block make the length a multiple of 8; the offset skips them.
  EXPECT_EQ(AppendStoredBlock("MZ\x90\x00\x03"s, "stored"),
            "MZ\x90\x00\x03" "\x00" "stored" "\x06\x00\x00\x00"s);

  Installation installation = Silent("App");
  installation.innerLayer = {3, 4};
  installation.outerLayer = {5, 6};
  const std::string stub(300, 'S');
  std::string stored = WrapLayer(WrapLayer(BuildPlainBlock(installation), 3, 4), 5, 6);
  const std::string padding((8 - (stub.size() + stored.size() + 4) % 8) % 8, '\0');
  const uint32_t offset = static_cast<uint32_t>(stub.size() + padding.size());
  const std::string trailer{static_cast<char>(offset), static_cast<char>(offset >> 8), 0, 0};
  EXPECT_EQ(BuildUninstallerCopy(stub, installation), stub + padding + stored + trailer);
}

// Each row changes a writable installation into one the block cannot carry.
TEST(PlainBlock, RefusesWhatTheUninstallerWouldReadBackDifferently) {
  // The message starts with the path of the faulty field. List positions in it count from 0 and
  // characters from 1: in "C:\a|b" the '|' is character 5.
  const struct {
    const char* why;
    std::function<void(Installation&)> change;
    std::string message;
  } cases[] = {
      {"CR in a name-line string", [](Installation& i) { i.applicationName = "A\rB"; },
       "/application: holds a CR at character 2, which the name line cannot hold"},
      {"LF in a name-line string", [](Installation& i) { i.runSelector = "1\n"; },
       "/runSelector: holds an LF at character 2, which the name line cannot hold"},
      {"NUL in a name-line string", [](Installation& i) { i.preUninstallCommand = "c\0d"s; },
       "/preUninstallCommand: holds a NUL byte at character 2, which the name line cannot hold"},
      {"backslash first without an interface",
       [](Installation& i) { i.hasInterface = false; i.applicationName = "\\App"; },
       "/application: starts with '\\', which marks an interface bundle; an installation "
       "without an interface cannot have a name that starts with it"},
      {"'|' in a Shared path", [](Installation& i) { i.shared = {{"C:\\a|b", true}}; },
       "/shared/0/path: holds a '|' at character 5, where the uninstaller cuts off the path"},
      {"LF in a Shared path", [](Installation& i) { i.shared = {{"ok", false}, {"a\nb", false}}; },
       "/shared/1/path: holds an LF at character 2, which a line cannot hold"},
      {"Shared path ending with the Backups header's word",
       [](Installation& i) { i.shared = {{"C:\\Backups:", false}}; },
       "/shared/0/path: ends with \"Backups:\", which the uninstaller would take for a section "
       "header"},
      {"TAB in a backup path",
       [](Installation& i) { i.backups = {{"C:\\b", "C:\t", 0, 0, 0, 0}}; },
       "/backups/0/target: holds a TAB at character 3, which a field of a Backups line cannot "
       "hold"},
      {"CR in a file path", [](Installation& i) { i.files = {"C:\\a\rb"}; },
       "/files/0: holds a CR at character 5, which a line cannot hold"},
      {"short file line", [](Installation& i) { i.files = {"C:\\a", "ab"}; },
       "/files/1: is only 2 characters long, and the uninstaller skips lines of 2 or fewer"},
      {"file line ending with the Directories header's word",
       [](Installation& i) { i.files = {"C:\\Directories:"}; },
       "/files/0: ends with \"Directories:\", which the uninstaller would take for a section "
       "header"},
      {"file line ending with an earlier header's word",
       [](Installation& i) { i.files = {"C:\\Shared:"}; },
       "/files/0: ends with \"Shared:\", which the uninstaller would take for a section header"},
      {"empty directory line", [](Installation& i) { i.directories = {""}; },
       "/directories/0: is only 0 characters long, and the uninstaller skips lines of 2 or "
       "fewer"},
      {"directory line ending with the Registry header's word",
       [](Installation& i) { i.directories = {"C:\\Registry:"}; },
       "/directories/0: ends with \"Registry:\", which the uninstaller would take for a section "
       "header"},
      {"NUL in a nested key name",
       [](Installation& i) {
         // The first subkey is sound, so the path must name index 1 and not merely the first
         // child.
         RegistryKey software{{}, {{1, "ok", {}}, {1, "\0"s, {}}}};
         i.registry[LocalMachine].subkeys = {{1, "Software", software}};
       },
       "/registry/HKEY_LOCAL_MACHINE/keys/0/keys/1/name: holds a NUL byte at character 1, which "
       "ends a registry name"},
      {"NUL in a value name",
       [](Installation& i) { i.registry[Users].values = {{"a\0"s, 1}}; },
       "/registry/HKEY_USERS/values/0/name: holds a NUL byte at character 2, which ends a "
       "registry name"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.why);
    // Each row starts afresh, so no earlier change can cause the refusal.
    Installation installation;
    installation.applicationName = "App";
    row.change(installation);
    // The same text must come from the check and from the exception, so that neither way into the
    // writer accepts what the other refuses.
    EXPECT_EQ(FindUnwritable(installation), row.message);
    try {
      BuildPlainBlock(installation);
      ADD_FAILURE() << "BuildPlainBlock accepted it";
    } catch (const FormatError& error) {
      EXPECT_EQ(error.what(), row.message);
    }
  }
}

}  // namespace
