// Warnings: what a description may say but a run will likely not do as meant. They name the
// place and never change the block.
#include <gtest/gtest.h>

#include "block/installation.h"
#include "description/description_json.h"

namespace {

// Reads a description made of these members twice, with and without a place for warnings, and
// returns each warning as "[id] text" in the order reported. The checks are EXPECT and not ASSERT
// because a fatal assertion returns without a value and so compiles only in a function returning
// void; a description that fails to read is therefore reported, and the function still goes on to
// return what was collected.
std::vector<std::string> WarningsOf(const std::string& members) {
  // The members are pasted after a comma, so they must hold at least one member and bring no comma
  // or brace of their own around them: "files": ["a.txt"] becomes {"application": "A", "files":
  // ["a.txt"]}. An empty string would leave a trailing comma, which is not JSON.
  const std::string json = R"({"application": "A", )" + members + "}";
  Installation read;
  std::string error;
  Warnings warnings;
  EXPECT_TRUE(InstallationFromJson(json, "", read, error, &warnings)) << error;
  // The second read passes no list of warnings. Both reads must succeed and give equal
  // installations, so asking for warnings can neither refuse a description nor alter what is read
  // from it.
  Installation quiet;
  EXPECT_TRUE(InstallationFromJson(json, "", quiet, error)) << error;
  EXPECT_TRUE(quiet == read);
  std::vector<std::string> texts;
  for (const Warning& warning : warnings) {
    texts.push_back("[" + warning.id + "] " + WarningText(warning));
  }
  return texts;
}

// What every description without an interface is told.
const std::string kNoInterface =
    "[no-interface] /interface: is absent: a run of the copy, even one started from the "
    "system's uninstall entry without options, asks nothing, shows no window and removes "
    "everything (describe --standard-interface writes an interface)";

// Each row is compared as a whole list, so a missing, extra or reordered warning fails it. The
// order is the reader's and not that of the JSON text: in the row of relative paths, /shared and
// /backups come before /files, although files is written first.
TEST(Warnings, NameThePlaceAndWhatARunWillDo) {
  const struct {
    const char* members;
    std::vector<std::string> warnings;
  } cases[] = {
      {R"("interface": {"templateHex": "525454", "messages": [{"id": 0, "text": "%s"},
                                                              {"id": 1, "text": "Remove?"}]},
          "files": ["C:\\a.txt", "\\\\srv\\s\\b.txt"],
          "directories": ["C:\\App\\sub", "C:\\App"])",
       {}},
      {R"("interface": {"messages": [{"id": 1, "text": "Remove?"}]})",
       {"[missing-message] /interface/messages: has no message 0, the caption: the window and "
        "every message box would have an empty title",
        "[no-window] /interface: has no window template (window, templateFile or templateHex): a "
        "run asks its questions but shows no window"}},
      {R"("runSelector": "101", "preUninstallCommand": "C:\\x.exe")",
       {"[run-selector] /runSelector: \"101\" keeps the pre-uninstall command from running; leave "
        "runSelector out to run it",
        kNoInterface}},
      {R"("files": ["a.txt", "C:a.txt", "\\a.txt"], "shared": [{"path": "x.dll"}],
          "backups": [{"backup": "C:\\b", "target": "t"}])",
       {kNoInterface,
        "[relative-path] /shared/0/path: \"x.dll\" is not a full path (a drive and a backslash, "
        "such as C:\\App\\a.txt, or \\\\server\\share\\...): the uninstaller would take it "
        "relative to whatever folder it runs in",
        "[relative-path] /backups/0/target: \"t\" is not a full path (a drive and a backslash, "
        "such as C:\\App\\a.txt, or \\\\server\\share\\...): the uninstaller would take it "
        "relative to whatever folder it runs in",
        "[relative-path] /files/0: \"a.txt\" is not a full path (a drive and a backslash, "
        "such as C:\\App\\a.txt, or \\\\server\\share\\...): the uninstaller would take it "
        "relative to whatever folder it runs in",
        "[relative-path] /files/1: \"C:a.txt\" is not a full path (a drive and a backslash, "
        "such as C:\\App\\a.txt, or \\\\server\\share\\...): the uninstaller would take it "
        "relative to whatever folder it runs in",
        "[relative-path] /files/2: \"\\\\a.txt\" is not a full path (a drive and a backslash, "
        "such as C:\\App\\a.txt, or \\\\server\\share\\...): the uninstaller would take it "
        "relative to whatever folder it runs in"}},
      {R"("directories": ["C:\\App", "C:\\Other", "c:/app/Sub/deeper", "C:\\App\\Sub\\"])",
       {kNoInterface,
        "[directory-order] /directories/0: is listed before \"c:/app/Sub/deeper\" "
        "(/directories/2), which is inside it: directories are removed in the listed order and "
        "only when empty, so this one stays"}},
      {R"("registry": {"HKCU": {"keys": [{"name": "Software", "remove": "withSubtree"},
                                         {"name": "Software\\Example", "remove": "withSubtree"},
                                         {"name": "Soft", "flags": 7},
                                         {"name": "Keep", "remove": "ifEmpty"}]}})",
       {kNoInterface,
        "[root-subtree] /registry/HKCU/keys/0: removes the key \"Software\" directly below "
        "HKEY_CURRENT_USER with its whole subtree, whatever other programs keep there",
        "[root-subtree] /registry/HKCU/keys/2: removes the key \"Soft\" directly below "
        "HKEY_CURRENT_USER with its whole subtree, whatever other programs keep there",
        "[flag-bits] /registry/HKCU/keys/2/flags: flags 7 hold bits that mean nothing beside "
        "the others: the uninstaller reads them as 5 (withSubtree)"}},
      // Flags as the uninstaller acts on them: bit 0 decides, bit 2 goes before bit 1, the
      // bits above are never read. The exact values 0, 1, 3 and 5 are not warned about.
      {R"("noWarn": ["no-interface"], "registry": {"HKLM": {"keys": [
          {"name": "S", "flags": 0, "keys": [{"name": "a", "flags": 1}, {"name": "b", "flags": 3},
                                             {"name": "c", "flags": 5}, {"name": "d", "flags": 6},
                                             {"name": "e", "flags": 4294967289}]}]}})",
       {"[flag-bits] /registry/HKLM/keys/0/keys/3/flags: flags 6 hold bits that mean nothing "
        "beside the others: the uninstaller reads them as 0 (never)",
        "[flag-bits] /registry/HKLM/keys/0/keys/4/flags: flags 4294967289 hold bits that mean "
        "nothing beside the others: the uninstaller reads them as 1 (ifNoSubkeys)"}},
      // A ProgID that the installation owns goes with its subtree: a warning of its own, which
      // the description may turn off.
      {R"("registry": {"HKEY_CLASSES_ROOT": {"keys": [{"name": "Example.Document",
                                                        "remove": "withSubtree"}]}})",
       {kNoInterface,
        "[hkcr-subtree] /registry/HKEY_CLASSES_ROOT/keys/0: removes the key "
        "\"Example.Document\" directly below HKEY_CLASSES_ROOT with its whole subtree, whatever "
        "other programs keep there"}},
      {R"("noWarn": ["hkcr-subtree", "no-interface", "hkcr-subtree"],
          "registry": {"HKCR": {"keys": [{"name": "Example.Document", "remove": "withSubtree"}]},
                       "HKCU": {"keys": [{"name": "Software", "remove": "withSubtree"}]}})",
       {"[root-subtree] /registry/HKCU/keys/0: removes the key \"Software\" directly below "
        "HKEY_CURRENT_USER with its whole subtree, whatever other programs keep there"}},
  };
  // The flag rows, worked through: 7 is 4+2+1, bit 0 is set and bit 2 goes before bit 1, which
  // gives 5, and so the key "Soft" also gets the root-subtree warning. 6 is 4+2 with bit 0 clear,
  // which gives 0. 4294967289 is 0xFFFFFFF9, with bit 0 set and bits 1 and 2 clear, which gives 1.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.members);
    EXPECT_EQ(WarningsOf(row.members), row.warnings);
  }
}

// An id must match in full: "hkcr" is refused although "hkcr-subtree" begins with it. The valid id
// before it shows that the pointer names the offending element, /noWarn/1, and not just the array.
TEST(Warnings, NoWarnTakesOnlyTheIdsOfWarnings) {
  Installation read;
  std::string error;
  EXPECT_FALSE(InstallationFromJson(R"({"application": "A", "noWarn": ["relative-path", "hkcr"]})",
                                    "", read, error));
  // Finding the text at position 0 makes this a test of the beginning only. The message goes on
  // with the other ids, which can change without touching this test.
  EXPECT_EQ(error.rfind("/noWarn/1: \"hkcr\" is not the id of a warning (the ids: run-selector, ",
                        0),
            0u)
      << error;
  // A valid id is still refused when it stands alone instead of in an array. The error string is
  // reused, and the exact comparison below also shows that the earlier message is replaced, not
  // added to.
  EXPECT_FALSE(InstallationFromJson(R"({"application": "A", "noWarn": "relative-path"})", "",
                                    read, error));
  EXPECT_EQ(error, "/noWarn: must be an array, not a string");
}

// The empty name sits one level down, under a parent that is never removed, so the check has to
// reach nested keys whatever their parent's removal rule is.
TEST(Warnings, AnEmptySubkeyNameIsAnError) {
  Installation read;
  std::string error;
  EXPECT_FALSE(InstallationFromJson(
      R"({"application": "A", "registry": {"HKLM": {"keys": [{"name": "S", "remove": "never",
          "keys": [{"name": "", "remove": "withSubtree"}]}]}}})",
      "", read, error));
  EXPECT_EQ(error,
            "/registry/HKLM/keys/0/keys/0/name: is empty: to the registry an empty name is the "
            "parent key itself (a subtree removal would take everything below the parent); the "
            "uninstaller skips such a key with all that is recorded below it");
}

// The format places the Shared header by searching from the block's start, so no name line
// may end in "Shared:"; its last string is what ends it.
TEST(Warnings, ANameLineEndingInTheSharedHeaderIsRefused) {
  // Only the last string present counts. "Backup Shared:" is refused as the application alone, but
  // accepted once a preUninstallCommand follows it. "Shared: Backup" is accepted because the
  // header's text is not at its end.
  const struct {
    const char* json;
    const char* message;  // "" when it is accepted
  } cases[] = {
      {R"({"application": "Backup Shared:"})", "/application: ends with \"Shared:\""},
      {R"({"application": "A", "preUninstallCommand": "x Shared:"})",
       "/preUninstallCommand: ends with \"Shared:\""},
      {R"({"application": "A", "runSelector": "Shared:"})", "/runSelector: ends with \"Shared:\""},
      {R"({"application": "Backup Shared:", "preUninstallCommand": "C:\\x.exe"})", ""},
      {R"({"application": "Shared: Backup"})", ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.json);
    Installation read;
    std::string error;
    // An empty message has the terminating zero as its first character, so the negation expects
    // success for exactly the rows without a message.
    EXPECT_EQ(InstallationFromJson(row.json, "", read, error), !*row.message);
    // Compares only as much of the error as the row gives, so the explanation after it may vary.
    // For an accepted row both sides are empty, and the return value alone decides.
    EXPECT_EQ(error.substr(0, std::string(row.message).size()), row.message);
  }
}

}  // namespace
