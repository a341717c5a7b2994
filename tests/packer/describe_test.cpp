// velmar-pack describe: the registry file reader, the walk of a staged folder, and the tool's
// options, down to a description that pack takes as it is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "block/readable_forms.h"
#include "describe/host_file.h"
#include "describe/reg_file.h"
#include "describe/staged_tree.h"
#include "describe/system_keys.h"
#include "description/description_json.h"
#include "window/template_block.h"
#include "signed_copies.h"
#include "test_support.h"
#include "tool_run.h"

using namespace std::string_literals;

namespace {

// One line per entry: "key HKCU\A\B", "value HKCU\A name", "-key ...", "-value ...".
std::string Entries(const std::vector<RegEntry>& entries) {
  // The two flags are independent, which covers the four kinds of entry. A value with an empty
  // name is the key's default value and shows as "@", as in a registry file. The number in
  // parentheses is the line the entry came from, as in "-value HKCU\New Gone (4)". Value data is
  // not shown, so the tests built on this check that data is accepted, not what it holds.
  std::string out;
  for (const RegEntry& entry : entries) {
    const bool value = entry.kind == RegEntry::Value || entry.kind == RegEntry::DeletedValue;
    const bool deleted = entry.kind == RegEntry::DeletedKey || entry.kind == RegEntry::DeletedValue;
    out += std::string(deleted ? "-" : "") + (value ? "value " : "key ") +
           kRegistryRootShortNames[entry.root];
    for (const std::string& name : entry.path) out += "\\" + name;
    if (value) out += " " + (entry.valueName.empty() ? "@" : entry.valueName);
    out += " (" + std::to_string(entry.line) + ")\n";
  }
  return out;
}

// Gives UTF-16 LE with its byte order mark: "A" becomes FF FE 41 00. The zero high byte is right
// for ASCII; the tests append other characters as raw bytes.
std::string Utf16(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  // The braces make a string of these two characters. With parentheses the first would be taken as
  // a count of NUL bytes.
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

// Writes a file of the folder, making the folders on its way.
void Put(const ScratchFolder& folder, const std::string& name, const std::string& bytes = "x") {
  std::filesystem::create_directories(std::filesystem::path(folder.Path(name)).parent_path());
  folder.Write(name, bytes);
}

CodePage Cp1252() {
  CodePage codePage;
  FindCodePage(1252, codePage);
  return codePage;
}

TEST(RegFile, ReadsWhatTheRegistryEditorWrites) {
  const struct {
    const char* name;
    std::string bytes;
    std::string entries;
  } cases[] = {
      {"version 4, keys and a string",
       "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n\"Name\"=\"x\"\r\n",
       "key HKCU\\Software\\A (3)\nvalue HKCU\\Software\\A Name (4)\n"},
      {"version 5 in UTF-16 LE",
       Utf16("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\S]\r\n@=\"d\"\r\n"),
       "key HKLM\\S (3)\nvalue HKLM\\S @ (4)\n"},
      {"escaped quotes and backslashes in names",
       "REGEDIT4\n[HKEY_USERS\\.DEFAULT\\K]\n\"a \\\"b\\\" c\\\\d\"=\"C:\\\\x\\\\\"\n",
       "key HKU\\.DEFAULT\\K (2)\nvalue HKU\\.DEFAULT\\K a \"b\" c\\d (3)\n"},
      {"hex forms, dword, continuations and comments",
       "REGEDIT4\n; a comment\n[HKEY_CLASSES_ROOT\\.x]\n\"B\"=hex:00,01,\\\n  02,03\n"
       "\"E\"=hex(2):41,00,\\\n   00,00\n\"M\"=hex(7):\n\"D\"=dword:0000001F\n  ; indented\n"
       "\"Last\"=hex:ff\n",
       "key HKCR\\.x (3)\nvalue HKCR\\.x B (4)\nvalue HKCR\\.x E (6)\nvalue HKCR\\.x M (8)\n"
       "value HKCR\\.x D (9)\nvalue HKCR\\.x Last (11)\n"},
      {"deletions of keys and values",
       "REGEDIT4\n[-HKEY_CURRENT_USER\\Old]\n[HKEY_CURRENT_USER\\New]\n\"Gone\"=-\n",
       "-key HKCU\\Old (2)\nkey HKCU\\New (3)\n-value HKCU\\New Gone (4)\n"},
      {"a root key and a final backslash",
       "REGEDIT4\n[HKEY_CURRENT_USER]\n\"V\"=\"1\"\n[HKEY_CURRENT_USER\\K\\]\n",
       "key HKCU (2)\nvalue HKCU V (3)\nkey HKCU\\K (4)\n"},
  };
  for (const auto& each : cases) {
    std::vector<RegEntry> entries;
    std::string error;
    ASSERT_TRUE(ReadRegFile(each.bytes, Cp1252(), entries, error)) << each.name << ": " << error;
    EXPECT_EQ(Entries(entries), each.entries) << each.name;
  }
}

TEST(RegFile, TextsOutsideAsciiBecomeUtf8) {
  std::vector<RegEntry> entries;
  std::string error;
  // The ANSI file in code page 1252: 0xE9 is é.
  ASSERT_TRUE(ReadRegFile("REGEDIT4\n[HKEY_CURRENT_USER\\Caf\xE9]\n", Cp1252(), entries, error));
  // path starts below the root, so its first name is the one after HKEY_CURRENT_USER. U+00E9 takes
  // the two bytes C3 A9 in UTF-8.
  EXPECT_EQ(entries[0].path[0], "Caf\xC3\xA9");
  // UTF-16 with a character outside the basic plane (a surrogate pair) and one of U+4E2D.
  const std::string utf16 = Utf16("Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\") +
                            "\x2D\x4E\x3D\xD8\x00\xDE]\0\n\0"s;
  ASSERT_TRUE(ReadRegFile(utf16, Cp1252(), entries, error)) << error;
  // The list was filled by the call before, so entry 0 also shows that ReadRegFile starts it
  // afresh. The bytes 2D 4E are U+4E2D, three bytes in UTF-8. The pair D83D DE00 is 0x10000 + 0x3D
  // * 0x400 + 0x200 = U+1F600, four bytes; taken one by one, the halves would give no valid UTF-8.
  EXPECT_EQ(entries[0].path[0], "\xE4\xB8\xAD\xF0\x9F\x98\x80");
}

TEST(RegFile, BadLinesAreErrorsWithTheirLine) {
  const struct {
    std::string bytes, error;
  } cases[] = {
      {"[HKEY_CURRENT_USER\\A]\n", "line 1: is not the header of a registry file"},
      {"REGEDIT5\n", "line 1: is not the header"},
      {"\n\nREGEDIT4\n\"V\"=\"x\"\n", "line 4: a value before the first key"},
      {"REGEDIT4\n[HKEY_CURRENT_CONFIG\\A]\n", "line 2: \"HKEY_CURRENT_CONFIG\" is not a root"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A\n", "line 2: a key line ends with \"]\""},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A\\\\B]\n", "line 2: the key path holds an empty name"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"V\"=\"open\n", "line 3: the string has no closing"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"V\"=dword:123456789\n", "line 3: dword: takes 1 to 8"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"V\"=hex:0,1\n", "line 3: hex data is pairs"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"V\"=hex:00,\\\n zz\n", "line 3: hex data is pairs"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"V\"=hex(x):00\n", "line 3: hex( takes a type"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"V\"=42\n", "line 3: is not value data"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\nV=\"x\"\n", "line 3: is neither a key"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"V\" \"x\"\n",
       "line 3: the value's name is not followed"},
      {"REGEDIT4\n[-HKEY_CURRENT_USER\\A]\n\"V\"=\"x\"\n", "line 3: a value below a deleted key"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A\x81]\n", "line 2: holds a byte that code page 1252"},
      {Utf16("REGEDIT4\n\n[HKEY_CURRENT_USER\\") + "\x00\xD8]\0"s,
       "line 3: holds a UTF-16 surrogate without its pair"},
      {"REGEDIT4\n\0"s, "line 2: holds a NUL byte"},
  };
  // The bytes 00 D8 in the surrogate row are U+D800, the first half of a pair, with "]" where the
  // second half belongs. The rows with NUL bytes need the s suffix, as a plain literal would end
  // at the first of them.
  for (const auto& each : cases) {
    std::vector<RegEntry> entries;
    std::string error;
    EXPECT_FALSE(ReadRegFile(each.bytes, Cp1252(), entries, error)) << each.bytes;
    EXPECT_EQ(error.rfind(each.error, 0), 0u) << each.bytes << "\ngives: " << error;
  }
}

TEST(StagedTree, FilesThenFoldersInnermostFirstInByteOrder) {
  ScratchFolder stage;
  // Created out of order on purpose, so that the order expected below can come from the walk alone
  // and not from the file system.
  for (const char* file : {"b.txt", "C.txt", "sub/z/deep.dat", "sub/file", "sub2/x", "a.txt"}) {
    Put(stage, file);
  }
  // No file's path mentions this folder, so it reaches the description only if the walk lists
  // folders for themselves.
  std::filesystem::create_directories(stage.Path("empty"));
  StagedTree tree;
  std::string error;
  // The target ends with a backslash here and without one in the tests below; the paths must not
  // get a doubled one.
  ASSERT_TRUE(WalkStagedTree(stage.Path(""), "C:\\App\\", tree, error)) << error;
  std::vector<std::string> files, directories;
  for (const StagedItem& item : tree.files) files.push_back(item.path);
  for (const StagedItem& item : tree.directories) directories.push_back(item.path);
  // Capitals sort first, as "C" is 0x43 and "a" 0x61. Folders are compared by name, not by the
  // whole Windows path: there "2" (0x32) would come before the backslash (0x5C) and put sub2 ahead
  // of what sub holds.
  EXPECT_EQ(files, (std::vector<std::string>{"C:\\App\\C.txt", "C:\\App\\a.txt", "C:\\App\\b.txt",
                                             "C:\\App\\sub\\file", "C:\\App\\sub\\z\\deep.dat",
                                             "C:\\App\\sub2\\x"}));
  // A folder can be removed once it is empty, so sub\z has to precede sub, and the installation's
  // own folder comes last.
  EXPECT_EQ(directories, (std::vector<std::string>{"C:\\App\\empty", "C:\\App\\sub\\z",
                                                   "C:\\App\\sub", "C:\\App\\sub2", "C:\\App"}));
}

TEST(StagedTree, NamesWindowsCannotHoldAreRefused) {
  for (const char* name : {"a:b", "back\\slash", "q?", "tab\tname", "Data/X.txt"}) {
    ScratchFolder stage;
    Put(stage, name);
    // Data and data are two folders on a file system that tells case apart, and one on Windows,
    // where X.txt and x.txt would then be the same file. Each name alone is fine; the pair is what
    // must be refused.
    if (std::string(name) == "Data/X.txt") Put(stage, "data/x.txt");
    StagedTree tree;
    std::string error;
    EXPECT_FALSE(WalkStagedTree(stage.Path(""), "C:\\App", tree, error)) << name;
    // The message has to name the item by its path in the staged folder, where the user can find
    // and rename it.
    EXPECT_NE(error.find(stage.Path("")), std::string::npos) << error;
  }
  // Devices, and the dots and spaces that Windows takes off the end of a name.
  const struct {
    const char* name;
    const char* problem;  // "" for a name that is taken
  } devices[] = {
      {"CON", "that of a device"},       {"nul.txt", "that of a device"},
      {"Com1.dll", "that of a device"},  {"lpt9", "that of a device"},
      {"aux .log", "that of a device"},  {"prn/x.txt", "that of a device"},
      {"notes.", "ends with a dot"},     {"notes ", "ends with a space"},
      {"sub./x.txt", "ends with a dot"}, {"console.txt", ""},
      {"com10", ""},                     {"lpt0", ""},
      {"nul-device", ""},                {".nul", ""},
  };
  for (const auto& row : devices) {
    SCOPED_TRACE(row.name);
    // Each row has a folder of its own, so that a refused name cannot decide the result of the
    // next row.
    ScratchFolder stage;
    Put(stage, row.name);
    StagedTree tree;
    std::string error;
    // *row.problem is the first character of the text, NUL for an empty one: a row without a
    // problem expects the walk to succeed. The search on the next line then looks for "", which is
    // found in any string, so for such a row this line alone decides.
    EXPECT_EQ(WalkStagedTree(stage.Path(""), "C:\\App", tree, error), !*row.problem) << error;
    EXPECT_NE(error.find(row.problem), std::string::npos) << error;
  }
  ScratchFolder stage;
  stage.Write("real", "x");
  // The link leads to a file that exists in the same folder, so it is refused for being a link and
  // not for leading nowhere.
  std::filesystem::create_symlink(stage.Path("real"), stage.Path("link"));
  StagedTree tree;
  std::string error;
  EXPECT_FALSE(WalkStagedTree(stage.Path(""), "C:\\App", tree, error));
  EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
}

// Names match in any case ("SOFTWARE", "clsid"). The same key is known by each way to it:
// Software\Classes of HKLM as HKEY_CLASSES_ROOT, and a user's SID below HKEY_USERS as that user's
// HKCU. What lies below a shared key, such as Run\App or CLSID\{0-1}, belongs to a program, and
// Environment is shared below HKCU but not directly below HKLM.
TEST(SystemKeys, AreTheKeysThatEveryProgramShares) {
  const struct {
    RegistryRoot root;
    std::vector<std::string> path;
    bool shared;
  } cases[] = {
      {LocalMachine, {"SOFTWARE", "Microsoft", "Windows", "CurrentVersion", "Run"}, true},
      {CurrentUser, {"Software", "Microsoft", "Windows", "CurrentVersion", "RunOnce"}, true},
      {CurrentUser, {"Environment"}, true},
      {ClassesRoot, {"*", "shellex", "ContextMenuHandlers"}, true},
      {ClassesRoot, {"clsid"}, true},
      {LocalMachine, {"Software", "Classes", "Directory", "shell"}, true},
      {Users, {".DEFAULT"}, true},
      {Users, {"S-1-5-21-1", "Software", "Microsoft", "Windows", "CurrentVersion", "Run"}, true},
      {LocalMachine, {"Software", "Microsoft", "Windows", "CurrentVersion", "Run", "App"}, false},
      {ClassesRoot, {"CLSID", "{0-1}"}, false},
      {ClassesRoot, {"Example.Document"}, false},
      {LocalMachine, {"Software", "Example"}, false},
      {CurrentUser, {"System"}, false},
      {LocalMachine, {"Environment"}, false},
      {Users, {".DEFAULT", "Software", "Example"}, false},
  };
  for (const auto& row : cases) {
    // The path is spelled out for the failure message; IsSystemKey gets the root and the names
    // separately.
    std::string key = kRegistryRootShortNames[row.root];
    for (const std::string& name : row.path) key += "\\" + name;
    EXPECT_EQ(IsSystemKey(row.root, row.path), row.shared) << key;
  }
}

// A program of version 1.2.3.4: its VS_VERSIONINFO record as a resource holds it (lengths and
// type, the UTF-16 key, padding to 4 bytes, then the fixed file information with its
// signature) between other bytes.
std::string VersionedProgram() {
  // The s suffix keeps the zero bytes; without it the string would end at the first one. The
  // numbers are little-endian 16-bit words, the second of them 0x34 = 52, the size of the fixed
  // file information.
  std::string record = "\x5C\x03\x34\x00\x00\x00"s;
  for (char c : std::string("VS_VERSION_INFO")) record += std::string{c, '\0'};
  // The first two zeros end the key, the next two are padding: 6 bytes of header, 30 of key and 2
  // of terminator make 38, and the fixed information has to start at a multiple of 4, at 40.
  record += std::string(2, '\0') + std::string(2, '\0');
  // After the signature 0xFEEF04BD and the structure's version come the two halves of the file
  // version: 0x00010002 is 1.2 and 0x00030004 is 3.4.
  record += "\xBD\x04\xEF\xFE\x00\x00\x01\x00"s + "\x02\x00\x01\x00\x04\x00\x03\x00"s;
  // "MZ padding" is 10 bytes long, so the record does not start at a multiple of 4 in the file.
  // The padding is counted from the record's start, and a reader that counted from the file's
  // start would look in the wrong place.
  return "MZ padding" + record + "rest";
}

TEST(HostFile, VersionResourceAndLastWriteTime) {
  uint32_t versionMS = 0, versionLS = 0;
  ASSERT_TRUE(FindFileVersion(VersionedProgram(), versionMS, versionLS));
  EXPECT_EQ(VersionText(versionMS, versionLS), "1.2.3.4");
  // Bytes without such a record give false, not a version of 0.0.0.0.
  EXPECT_FALSE(FindFileVersion("a text file", versionMS, versionLS));

  ScratchFolder folder;
  folder.Write("f", "x");
  // The first entry is the access time, the second the last write. Only the second has the
  // 5,000,000 ns, which are 5 ms, so the ".005" below also shows that the right one of the two was
  // read.
  const struct timespec times[2] = {{1706702400, 0}, {1706702400, 5000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, folder.Path("f").c_str(), times, 0), 0);
  uint32_t timeHigh = 0, timeLow = 0;
  std::string error;
  ASSERT_TRUE(LastWriteTime(folder.Path("f"), timeHigh, timeLow, error)) << error;
  EXPECT_EQ(FileTimeText(timeHigh, timeLow), "2024-01-31T12:00:00.005Z");
}

// Quotes a whole argument, not just a path: a --backup pair with "Program Files" in it has to
// reach the tool as one word.
std::string Q(const std::string& text) { return "'" + text + "'"; }

TEST(Describe, WritesWhatPackTakesAsItIs) {
  ScratchFolder work;
  Put(work, "stage/app.exe", "program");
  Put(work, "stage/data/settings.ini", "[s]");
  Put(work, "stage/common.dll", "shared");
  Put(work, "stage/new.dll", "installed version");
  Put(work, "ui/banner.bmp", "BM not really");
  Put(work, "ui/interface.json",
      R"({"messages": [{"id": 0, "text": "%s Uninstall"}, {"id": 1, "text": "Remove %s?"}],
                 "images": [{"id": 1, "file": "banner.bmp"}]})");
  work.Write("app.reg",
             "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software\\Maker\\App]\r\n\"Dir\"=\"C:\\\\App\"\r\n"
             "[HKEY_LOCAL_MACHINE\\Software\\Maker\\App\\Sub]\r\n"
             "[HKEY_CURRENT_USER\\Software\\Maker\\App]\r\n@=\"x\"\r\n\"Gone\"=-\r\n");
  work.Write("stub.exe", UninstallerStub());
  // describe does not make the folder of its -o file; a missing one is an error, as the last test
  // shows. It is a folder apart from ui/, so that the image's path has to change on the way.
  std::filesystem::create_directories(work.Path("out"));
  // new.dll is staged and is also the target of the --backup, whose argument reads backup=target.
  // common.dll is staged and named by --shared-com. Both must leave the plain list of files, or
  // they would be recorded twice.
  const ToolRun run = RunPacker(
      "describe --tree " + Q(work.Path("stage")) + " --to 'C:\\Program Files\\App' --reg " +
      Q(work.Path("app.reg")) + " --owned 'HKEY_LOCAL_MACHINE\\Software\\Maker\\App'" +
      " --shared-com 'C:\\Program Files\\App\\common.dll' --backup " +
      Q("C:\\Program Files\\App\\old.dll=C:\\Program Files\\App\\new.dll") +
      " --name 'Example App' --interface " + Q(work.Path("ui/interface.json")) + " -o " +
      Q(work.Path("out/description.json")) + " --verbose");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("app.reg: line 7: deletes a value; nothing is recorded"),
            std::string::npos)
      << run.err;
  // Four files are staged; without common.dll and new.dll, app.exe and settings.ini are left.
  EXPECT_NE(run.err.find("files: 2\n"), std::string::npos) << "the summary\n" << run.err;

  Installation read;
  std::string error;
  // File names in a description count from its own folder, so work/out is passed here. The
  // fragment in ui/ says "banner.bmp", and what describe wrote has to lead from out/ to that file.
  ASSERT_TRUE(
      InstallationFromJson(work.Read("out/description.json"), work.Path("out"), read, error))
      << error;
  EXPECT_EQ(read.applicationName, "Example App");
  EXPECT_EQ(read.files, (std::vector<std::string>{"C:\\Program Files\\App\\app.exe",
                                                  "C:\\Program Files\\App\\data\\settings.ini"}))
      << "the shared file and the backup's target are left to their passes";
  EXPECT_EQ(read.directories,
            (std::vector<std::string>{"C:\\Program Files\\App\\data", "C:\\Program Files\\App"}));
  EXPECT_NE(read.imagesBlock.find("BM not really"), std::string::npos)
      << "the fragment's image, found from the description's folder";
  ASSERT_EQ(read.shared.size(), 1u);
  EXPECT_TRUE(read.shared[0].comServer);
  ASSERT_EQ(read.backups.size(), 1u);
  // The backup was given without a file to read the time from. As its target new.dll is in the
  // staged tree, the time comes from there.
  EXPECT_NE(read.backups[0].timeHigh, 0u) << "the target's time as staged";

  // HKLM\Software\Maker\App is owned: it goes with its subtree, nothing below it is listed;
  // the keys above it are paths only. HKCU's App was made by the file: removed once empty.
  const RegistrySubkey& software = read.registry[LocalMachine].subkeys.at(0);
  // at() throws if a level is missing, which fails the test cleanly instead of reading past the
  // end of an empty list.
  EXPECT_EQ(software.flags, 0u);
  const RegistrySubkey& owned = software.key.subkeys.at(0).key.subkeys.at(0);
  EXPECT_EQ(owned.name, "App");
  EXPECT_EQ(owned.flags, 5u);
  // app.reg does write "Dir" and the key Sub here. Listing them would be needless, as the owned
  // key is removed with all that is below it.
  EXPECT_TRUE(owned.key.subkeys.empty() && owned.key.values.empty());
  const RegistrySubkey& made =
      read.registry[CurrentUser].subkeys.at(0).key.subkeys.at(0).key.subkeys.at(0);
  EXPECT_EQ(made.flags, 3u);
  ASSERT_EQ(made.key.values.size(), 1u)
      << "the default value only; the deleted one is not recorded";
  // The line "@=" of the registry file sets the default value, which is recorded with an empty
  // name.
  EXPECT_EQ(made.key.values[0].name, "");

  // The last proof is pack itself, run on the written file without a change by hand. --strict is
  // left out, so warnings would not fail the test.
  const ToolRun pack = RunPacker("pack " + Q(work.Path("out/description.json")) + " " +
                                 Q(work.Path("stub.exe")) + " " + Q(work.Path("copy.exe")));
  EXPECT_EQ(pack.exitCode, 0) << pack.err;
}

// describe and dump --json write their records alike: a copy packed from what describe wrote
// dumps as the same text. Left out here is only what a block does not hold (the interface,
// which describe copies as given, "$schema", "noWarn", "codePage") and keys nested seven deep
// or more, which dump --json stops indenting further.
TEST(Describe, WritesWhatDumpJsonWritesOfItsCopy) {
  ScratchFolder work;
  Put(work, "stage/app.exe");
  // The name is UTF-8 on this side, while the installation's code page is 1252, the default. The é
  // has to survive describe, pack and dump and come out as it went in.
  Put(work, "stage/caf\xC3\xA9/menu.txt");
  Put(work, "stage/data/deep/er/f.txt");
  Put(work, "stage/common.dll");
  Put(work, "stage/new.dll");
  // Outside the staged tree on purpose: the version and time of this file are to be read because
  // the third part of a --backup names it, not because the walk came upon it.
  Put(work, "installed/z.dll", VersionedProgram());
  work.Write("app.reg",
             "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\Maker\\App\\Sub]\n\"Dir\"=\"C:\\\\App\"\n"
             "[HKEY_CURRENT_USER\\Software\\Maker\\App]\n@=\"x\"\n\"Caf\xE9\"=dword:1\n"
             "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]\n"
             "\"App\"=\"x\"\n[HKEY_USERS\\.DEFAULT\\Software\\Maker]\n");
  work.Write("stub.exe", UninstallerStub());
  // Starts with a space so that it can follow "--name App" directly in the last case, where the
  // tree and the other options are combined.
  const std::string tree = " --tree " + Q(work.Path("stage")) + " --to 'C:\\Program Files\\App'";
  const std::string cases[] = {
      // Files and folders, a name outside ASCII; the application named after its folder.
      tree,
      // Keys that the file writes (ifEmpty), owned (withSubtree), there before (never), and
      // their values.
      "--name App --reg " + Q(work.Path("app.reg")) +
          " --owned 'HKLM\\Software\\Maker\\App' --existing 'HKCU\\Software\\Maker\\App'",
      // Shared files, and backups with the target's version and time, its time only, neither.
      "--name App" + tree + " --shared-com 'C:\\Program Files\\App\\common.dll' --shared " +
          "'C:\\WIN\\x.dll' --backup " +
          Q("C:\\b\\z.dll=C:\\WIN\\z.dll=" + work.Path("installed/z.dll")) +
          " --backup 'C:\\b\\new.dll=C:\\Program Files\\App\\new.dll' --backup 'C:\\b\\y=C:\\y'",
  };
  // Each case makes the round from describe through pack to dump --json. A field that pack loses,
  // or that one of the two writers orders, spells or indents differently, shows as a difference in
  // the text. A failed step ends the test, as the later ones would work on files left from the
  // case before.
  for (const std::string& arguments : cases) {
    SCOPED_TRACE(arguments);
    const ToolRun described = RunPacker("describe " + arguments);
    ASSERT_EQ(described.exitCode, 0) << described.err;
    work.Write("description.json", described.out);
    const ToolRun pack = RunPacker("pack " + Q(work.Path("description.json")) + " " +
                                   Q(work.Path("stub.exe")) + " " + Q(work.Path("copy.exe")));
    ASSERT_EQ(pack.exitCode, 0) << pack.err;
    const ToolRun dump = RunPacker("dump --json " + Q(work.Path("copy.exe")));
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    // Exact text, not equal meaning. Notes and warnings do not disturb it, since they go to
    // standard error.
    EXPECT_EQ(dump.out, described.out);
  }
}

// The interface that --standard-interface writes: every message a run asks for, and a window
// with the controls whose ids the uninstaller acts on. pack --strict takes it without a word.
TEST(Describe, StandardInterfaceAsksAndShowsTheStepsAndTheFinish) {
  ScratchFolder work;
  Put(work, "stage/app.exe");
  work.Write("stub.exe", UninstallerStub());
  const std::string description = work.Path("description.json");
  ToolRun run = RunPacker("describe --name 'Example App' --tree " + Q(work.Path("stage")) +
                          " --to 'C:\\App' --standard-interface -o " + Q(description));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
  Installation read;
  std::string error;
  // The reader's warnings are collected here as well, so that the check rests on the description
  // itself and not just on what the tool printed.
  Warnings warnings;
  ASSERT_TRUE(InstallationFromJson(work.Read("description.json"), work.Path(""), read, error,
                                   &warnings))
      << error;
  EXPECT_TRUE(warnings.empty());
  ASSERT_TRUE(read.hasInterface);
  // A set leaves out order and repeats, so the comparison below demands that each id is there and
  // no other, while the order of the messages stays free.
  std::set<int32_t> messages;
  for (const Message& message : read.messages) {
    EXPECT_FALSE(message.text.empty()) << message.id;
    messages.insert(message.id);
  }
  EXPECT_EQ(messages, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  WindowTemplate window;
  // The template arrives as the bytes that go into the copy. Parsing them again shows that the
  // written window is well-formed before its controls are looked at.
  ASSERT_TRUE(ParseTemplateBlock(read.templateBlock, window, error)) << error;
  std::set<uint32_t> ids;
  for (const TemplateControl& control : window.controls) ids.insert(control.id);
  EXPECT_EQ(ids, (std::set<uint32_t>{54, 55, 57, 61, 62, 63, 64, 65, 71, 72}));

  run = RunPacker("pack --strict " + Q(description) + " " + Q(work.Path("stub.exe")) + " " +
                  Q(work.Path("copy.exe")));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // An empty standard error rules out notes too, which --strict by itself would let pass.
  EXPECT_EQ(run.err, "");

  // ui.json was never written. The message must name the two options and not the missing file, so
  // the conflict has to be found first. The whole of standard error is compared, which leaves no
  // room for a usage text after it.
  run = RunPacker("describe --name A --standard-interface --interface " +
                  Q(work.Path("ui.json")));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "velmar-pack: describe: --standard-interface: give it or --interface " +
                         work.Path("ui.json") + ", not both\n");
}

TEST(Describe, SaysWhatPackRefusesAndWhereItCameFrom) {
  ScratchFolder work;
  // The first row reports this name at character 8: "C:\App\" takes 7 characters and counting
  // starts at 1, so the place is given in the Windows path and not in the staged one.
  Put(work, "stage/\xE4\xB8\xAD.txt", "x");
  work.Write("hk.reg", "REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n");
  // A value name in UTF-16 that code page 1252 cannot hold: U+0416.
  std::string cyrillic = Utf16("REGEDIT4\n[HKCU\\K]\n\"X\"=-\n\"X\"=\"\"\n");
  // In UTF-16 LE "X" is 58 00, and 16 04 is U+0416. Both are two bytes long, so the rest stays in
  // place, and the loop ends because the new bytes hold no further match. The s suffix makes the
  // text looked for two bytes long, as its second byte is NUL.
  for (size_t at = cyrillic.find("X\0"s); at != std::string::npos; at = cyrillic.find("X\0"s)) {
    cyrillic.replace(at, 2, "\x16\x04");
  }
  work.Write("cyrillic.reg", cyrillic);
  // Two keys, of which the tool is to remark on the shared Run key. CLSID\{0-1} lies below a
  // shared key and is a program's own.
  work.Write("run.reg",
             "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]\n"
             "\"App\"=\"C:\\\\App\\\\app.exe\"\n[HKEY_CLASSES_ROOT\\CLSID\\{0-1}]\n@=\"App\"\n");
  // The exit code is 2 when the command line itself is wrong, such as --tree without --to, and 1
  // when its words are right but a file or the resulting description is refused, or --strict turns
  // a warning into an error.
  const struct {
    std::string arguments;
    int exitCode;
    std::string err;
  } cases[] = {
      {"--tree " + Q(work.Path("stage")) + " --to 'C:\\App'", 1,
       "velmar-pack: describe: /files/0: character 8, U+4E2D '\xE4\xB8\xAD', is not in code page "
       "1252; choose the installation's code page with \"codePage\" (the staged file " +
           work.Path("stage")},
      {"--name A --owned 'HKEY_CURRENT_USER\\Software'", 0,
       "velmar-pack: describe: warning[root-subtree]: /registry/HKCU/keys/0: "},
      {"--name A --owned 'HKEY_CURRENT_USER\\Software' --strict", 1, "--strict makes"},
      // The installation's own ProgID goes with its subtree: --strict passes.
      {"--name A --owned 'HKEY_CLASSES_ROOT\\Example.Document' --standard-interface --strict", 0,
       "velmar-pack: describe: note: --owned HKEY_CLASSES_ROOT\\Example.Document: a key directly "
       "below HKEY_CLASSES_ROOT that the installation owns; \"noWarn\": [\"hkcr-subtree\"] says "
       "that its removal with its subtree is meant\n"},
      {"--name A --reg " + Q(work.Path("run.reg")), 0,
       "velmar-pack: describe: note: " + work.Path("run.reg") +
           ": line 2: writes "
           "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run, a key of the "
           "system's that other programs share: it is recorded as ifEmpty, so it "
           "goes when its recorded values were the last in it; --existing "
           "\"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\" keeps it in "
           "any case\n"},
      {"--name A --reg " + Q(work.Path("hk.reg")) + " --code-page 1251", 0, ""},
      // At its line in the registry file, in the form that editors read.
      {"--name A --reg " + Q(work.Path("cyrillic.reg")), 1,
       "\n" + work.Path("cyrillic.reg") +
           ":4:1: error: /registry/HKCU/keys/0/values/0/name: character 1, U+0416 '\xD0\x96', is "
           "not in code page 1252; choose the installation's code page with \"codePage\"\n"},
      {"--name A --reg " + Q(work.Path("cyrillic.reg")) + " --code-page 1251", 0, ""},
      {"--name A --code-page 65001", 2, "velmar-pack: describe: --code-page: \"65001\" is not"},
      {"--name A --owned 'HKEY_CURRENT_CONFIG\\X'", 2, "velmar-pack: describe: --owned: "},
      {"--name A --tree " + Q(work.Path("stage")), 2,
       "--tree " + work.Path("stage") + " needs --to"},
      {"--name A --backup nothing", 2, "velmar-pack: describe: --backup takes"},
      {"--name A --tree " + Q(work.Path("stage")) + " --to 'C:\\'", 2, "a drive's root"},
      {"--name A --reg " + Q(work.Path("missing.reg")), 1,
       "velmar-pack: describe: " + work.Path("missing.reg") + ": "},
      {"--name A -o " + Q(work.Path("no/such/folder.json")), 1, "its folder does not exist"},
      {"--bogus", 2, "velmar-pack: describe: --bogus is not an option of describe"},
  };
  for (const auto& each : cases) {
    const ToolRun run = RunPacker("describe " + each.arguments);
    EXPECT_EQ(run.exitCode, each.exitCode) << each.arguments << "\n" << run.err;
    EXPECT_NE(run.err.find(each.err), std::string::npos) << each.arguments << "\n" << run.err;
    // A failed run must leave standard output empty, so that a shell that redirects it does not
    // end up with half a description.
    if (each.exitCode) {
      EXPECT_EQ(run.out, "") << each.arguments;
    }
  }
}

}  // namespace
