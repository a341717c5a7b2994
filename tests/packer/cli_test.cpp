// The velmar-pack tool itself, run as a separate process.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "block/block_format.h"
#include "block/block_writer.h"
#include "block/stored_block.h"
#include "description/description_json.h"
#include "signed_copies.h"
#include "test_support.h"
#include "tool_run.h"

using namespace std::string_literals;
using block_format::ReadLE32;

namespace {

// The single quotes keep a path with spaces or backslashes as one argument of the command line. A
// path that itself holds a single quote would end the quoting early, so the scratch paths must be
// free of them.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Covers the plain form of the command, without options. Tests of --strict and --no-warn build
// their command line themselves, because there the place of the options matters.
ToolRun RunPack(const std::string& description, const std::string& stub,
                const std::string& output) {
  return RunPacker("pack " + Quoted(description) + " " + Quoted(stub) + " " + Quoted(output));
}

// Shared by the tests as input file and as the first argument of BuildUninstallerCopy, so that a
// copy made by the tool and one made in this process start from the same bytes.
const std::string kStub = UninstallerStub();

// A raw string, so each doubled backslash is a JSON escape for one backslash in the path. The
// version numbers hold two 16-bit halves each: 65538 is 1 * 65536 + 2 and 196612 is 3 * 65536 + 4,
// which the dump prints as 1.2.3.4. Message 0 is the sole message, so the dump has to list 1 to 12
// as missing. The relative templateFile means that a test must write window.bin beside the
// description.
const char* const kDescription = R"({
  "application": "Example App",
  "runSelector": "1", "preUninstallCommand": "C:\\tools\\check.exe",
  "interface": {"languageId": 1033, "messages": [{"id": 0, "text": "%s Uninstall"}],
                "templateFile": "window.bin"},
  "shared": [{"path": "C:\\WIN\\SYSTEM\\X.OCX", "comServer": true}],
  "backups": [{"backup": "C:\\App\\old\\z.dll", "target": "C:\\WIN\\z.dll",
               "versionMS": 65538, "versionLS": 196612, "timeHigh": 30000000, "timeLow": 1}],
  "files": ["C:\\App\\a.txt"], "directories": ["C:\\App"],
  "registry": {"HKEY_CURRENT_USER": {"values": [{"name": "X"}],
               "keys": [{"name": "Software\\Example", "flags": 1,
                         "values": [{"name": "Keep", "action": 0}],
                         "keys": [{"name": "Sub", "flags": 5}]}]}}
})";

// Checks the round trip in two steps: the tool's copy must equal the one built in this process
// from the same text, and the copy packed from its JSON dump must equal the first copy byte for
// byte.
TEST(Tool, PackThenDumpJsonThenPackGivesTheSameCopy) {
  ScratchFolder work, elsewhere;
  // The s suffix keeps the NUL inside the text; a plain literal would end after "VD". These bytes
  // lack the signature "RTT", so the round trip also shows that a template from a file is carried
  // as it is.
  work.Write("window.bin", "VD\x00\x01 template"s);
  work.Write("description.json", kDescription);
  work.Write("stub.exe", kStub);

  ToolRun pack = RunPack(work.Path("description.json"), work.Path("stub.exe"), work.Path("copy.exe"));
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  Installation installation;
  std::string error;
  // The folder given here is what the relative "window.bin" is resolved against, as the tool must
  // do with the folder of the description it is given.
  ASSERT_TRUE(InstallationFromJson(kDescription, work.Path(""), installation, error)) << error;
  EXPECT_EQ(work.Read("copy.exe"), BuildUninstallerCopy(kStub, installation));

  const ToolRun dump = RunPacker("dump --json " + Quoted(work.Path("copy.exe")));
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  // Elsewhere: the dumped description carries the template itself, not the file's name.
  elsewhere.Write("dumped.json", dump.out);
  // This folder has no window.bin, so packing would fail if the dump had kept the file's name
  // instead of its content.
  pack = RunPack(elsewhere.Path("dumped.json"), work.Path("stub.exe"), elsewhere.Path("again.exe"));
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  EXPECT_EQ(elsewhere.Read("again.exe"), work.Read("copy.exe"));
}

TEST(Tool, DumpPrintsTheBlockReadably) {
  ScratchFolder work;
  // Four bytes without the signature "RTT": the dump must report the size and say that no window
  // is shown, quoting the first three bytes.
  work.Write("window.bin", "1234");
  work.Write("description.json", kDescription);
  work.Write("stub.exe", kStub);
  ASSERT_EQ(RunPack(work.Path("description.json"), work.Path("stub.exe"), work.Path("copy.exe"))
                .exitCode,
            0);
  Installation installation;
  std::string error;
  ASSERT_TRUE(InstallationFromJson(kDescription, work.Path(""), installation, error)) << error;
  // The sizes in the expected text come from this value, so they follow the description. Wrapping
  // in two layers adds 20 bytes, and the file ends with a 4-byte trailer; what is left of the
  // copy's size is the stub with its padding.
  const size_t plainSize = BuildPlainBlock(installation).size();
  const ToolRun dump = RunPacker("dump " + Quoted(work.Path("copy.exe")));
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  // The stub and the zero bytes before the block.
  const size_t stubPart = work.Read("copy.exe").size() - 4 - (plainSize + 20);
  // The dump escapes backslashes itself, so four in this source are two in the output and one in
  // the path. The file time is timeHigh * 2^32 + timeLow in steps of 100 ns since 1601: 30000000 *
  // 2^32 steps are 12884901888 seconds, which is 2009-04-22 19:24:48, and timeLow 1 gives the last
  // digit of the fraction.
  const std::string expected =
      "uninstaller copy " + work.Path("copy.exe") + ": stub " + std::to_string(stubPart) +
      " bytes, stored block " +
      std::to_string(plainSize + 20) + " bytes, unwrapped block " + std::to_string(plainSize) +
      " bytes\n"
      "layers: inner step 59 base 167, outer step 113 base 29\n"
      "application name: \"Example App\"\n"
      "run selector: \"1\"\n"
      "pre-uninstall command: \"C:\\\\tools\\\\check.exe\" (runs before the removal)\n"
      "interface: format byte 1, language id 1033\n"
      "  messages: 1\n"
      "    0: \"%s Uninstall\"\n"
      "  missing messages that a run may ask for (shown empty):\n"
      "    1: confirmation question before anything is removed (%s: application name)\n"
      "    2: notice that the registry check on an NT-family system failed; the run then ends\n"
      "    3: question whether to put backed-up files back\n"
      "    4: question of the \"Remove shared file\" dialog (%s: the shared file's path)\n"
      "    5: Details heading above the files that could not be removed\n"
      "    6: Details heading above the directories that could not be removed\n"
      "    7: Details heading above the registry keys that could not be removed\n"
      "    8: restart question\n"
      "    9: label of the shared-file dialog's \"yes to all\" button\n"
      "    10: label of the shared-file dialog's \"no to all\" button\n"
      "    11: label of the shared-file dialog's \"yes\" button\n"
      "    12: label of the shared-file dialog's \"no\" button\n"
      "  dialog-template block: 4 bytes\n"
      "    does not start with the signature \"RTT\" (it starts with \"123\"): the uninstaller "
      "shows no window\n"
      "  images block: 0 bytes\n"
      "    empty: no pictures\n"
      "shared files: 1\n"
      "  \"C:\\\\WIN\\\\SYSTEM\\\\X.OCX\" (COM server)\n"
      "backups: 1\n"
      "  \"C:\\\\App\\\\old\\\\z.dll\" -> \"C:\\\\WIN\\\\z.dll\", while the target has version "
      "1.2.3.4 and file time 2009-04-22T19:24:48.0000001Z\n"
      "files: 1\n"
      "  \"C:\\\\App\\\\a.txt\"\n"
      "directories: 1\n"
      "  \"C:\\\\App\"\n"
      "registry:\n"
      "  HKEY_CLASSES_ROOT: nothing recorded\n"
      "  HKEY_CURRENT_USER\n"
      "    value \"X\": delete\n"
      "    key \"Software\\\\Example\": ifNoSubkeys (flags 1): removed when no subkey is left\n"
      "      value \"Keep\": keep (action 0)\n"
      "      key \"Sub\": withSubtree (flags 5): removed with everything below it\n"
      "  HKEY_LOCAL_MACHINE: nothing recorded\n"
      "  HKEY_USERS: nothing recorded\n"
      "warnings (what a run may do other than its author meant):\n"
      "  [missing-message] /interface/messages: has no message 1, the confirmation: the run "
      "would ask an empty question\n";
  // Compares the whole output, so a change to the wording, order or indentation of a section has
  // to be made in the expected text too.
  EXPECT_EQ(dump.out, expected);
}

TEST(Tool, FailedPackNamesTheFaultAndLeavesNoOutputBehind) {
  ScratchFolder work;
  // JSON turns the escapes into C, colon, backslash, a, CR, which makes the CR character 5 of the
  // string. Column 32 is the opening quote of that string in the file, not the place of the CR.
  work.Write("bad.json", R"({"application": "A", "files": ["C:\\a\r"]})");
  // Turning off no-interface keeps that warning out of standard error, where the checks below
  // expect the error message alone or at the very start.
  work.Write("good.json", R"({"application": "A", "noWarn": ["no-interface"]})");
  // The s suffix carries the NUL and the bytes after it into the file. The object before it is 20
  // characters long and complete, so a reader that stopped at the NUL would accept it; the error
  // is expected at column 21.
  work.Write("nul.json", "{\"application\": \"A\"}\0garbage"s);
  work.Write("stub.exe", kStub);
  work.Write("kept.exe", "the previous copy");
  // Taken after all inputs are written. Comparing the names again at the end finds a new output as
  // well as a forgotten temporary file, whatever its name.
  const std::vector<std::string> before = work.Names();

  ToolRun run = RunPack(work.Path("bad.json"), work.Path("stub.exe"), work.Path("new.exe"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, work.Path("bad.json") +
                         ":1:32: error: /files/0: holds a CR at character 5, which a line cannot "
                         "hold\n");

  // The output exists already here: a failed pack must leave the previous copy as it was, which
  // the last check of the test reads back.
  run = RunPack(work.Path("bad.json"), work.Path("stub.exe"), work.Path("kept.exe"));
  EXPECT_EQ(run.exitCode, 1);

  run = RunPack(work.Path("good.json"), work.Path("none.exe"), work.Path("new.exe"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "velmar-pack: " + work.Path("none.exe") +
                         ": cannot open it: No such file or directory\n");

  // Bytes after a NUL are not left unread.
  run = RunPack(work.Path("nul.json"), work.Path("stub.exe"), work.Path("new.exe"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, work.Path("nul.json") +
                         ":1:21: error: the byte 0x00 is not JSON text: descriptions hold no NUL "
                         "bytes\n");

  // The output's folder is a file: the temporary file beside it cannot be made.
  run = RunPack(work.Path("good.json"), work.Path("stub.exe"), work.Path("stub.exe/new.exe"));
  EXPECT_EQ(run.exitCode, 1);
  // A search backwards from position 0 can match at the start alone, so this tests the beginning
  // of the message and leaves the rest, such as the temporary file's name, open.
  EXPECT_EQ(run.err.rfind("velmar-pack: " + work.Path("stub.exe/new.exe") + ": cannot create ", 0),
            0u)
      << run.err;

  EXPECT_EQ(work.Names(), before);
  EXPECT_EQ(work.Read("kept.exe"), "the previous copy");
}

TEST(Tool, DumpRefusesDamagedCopiesAndBlocksNoDescriptionGives) {
  ScratchFolder work;
  Installation installation;
  installation.applicationName = "A";
  std::string damaged = BuildUninstallerCopy(kStub, installation);
  // The last four bytes of a copy give the stored block's offset, low byte first. Going through
  // them finds the block whatever padding follows the stub.
  damaged[ReadLE32(damaged, damaged.size() - 4)] ^= 1;  // the stored block's first byte
  work.Write("damaged.exe", damaged);
  // The trailer reads as 65535, low byte first, and there is no block before it. The stub must be
  // shorter than that, or the offset would no longer lie beyond the trailer.
  work.Write("beyond.exe", kStub + "\xff\xff\x00\x00"s);
  // The extra bytes are added before wrapping, so both layers' sums match and the reader reaches
  // the end of the registry records. The layer numbers differ from those the packer uses, so the
  // dump has to take them from the block.
  work.Write("odd.exe", AppendStoredBlock(
      kStub, WrapLayer(WrapLayer(BuildPlainBlock(installation) + "extra", 1, 2), 3, 4)));

  ToolRun run = RunPacker("dump " + Quoted(work.Path("damaged.exe")));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "velmar-pack: " + work.Path("damaged.exe") +
                         ": the outer layer's lane sums do not match its bytes: the block is "
                         "damaged\n");

  run = RunPacker("dump --json " + Quoted(work.Path("beyond.exe")));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "velmar-pack: " + work.Path("beyond.exe") +
                         ": the trailer gives the offset 65535 for the stored block, but the "
                         "trailer itself starts at " + std::to_string(kStub.size()) + "\n");

  // Bytes after the registry records: the uninstaller ignores them, no description has them.
  const std::string note =
      "5 bytes at offset 113 after the four root records of the Registry section are ignored";
  // Offset 113 is the sum of 26 bytes for the empty interface, 55 for the name "A" and the section
  // headings with their line ends, and 32 for four empty root records of 8 bytes. Such bytes are a
  // note and no damage, hence exit code 0.
  run = RunPacker("dump " + Quoted(work.Path("odd.exe")));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("\nnotes (read as the uninstaller reads them, but not as this packer "
                         "writes):\n  " + note + "\n"),
            std::string::npos)
      << run.out;
  // The JSON form promises a description that packs back into the same block. Here none can, so
  // the note becomes an error and standard output stays empty.
  run = RunPacker("dump --json " + Quoted(work.Path("odd.exe")));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "velmar-pack: " + work.Path("odd.exe") +
                         ": no description packs back into this block: " + note + "\n");
  EXPECT_EQ(run.out, "");
}

TEST(Tool, ErrorsAndWarningsNameTheirLineAndColumnAndNoWarnTurnsWarningsOff) {
  ScratchFolder work;
  // A description that owns its ProgID, with a relative path on its third line.
  work.Write("warned.json", "{\"application\": \"A\",\n"
                            " \"files\": [\"C:\\\\App\\\\a\",\n"
                            "           \"a.txt\"],\n"
                            " \"registry\": {\"HKCR\": {\"keys\": [\n"
                            "   {\"name\": \"Example.Document\", \"remove\": \"withSubtree\"}]}}}");
  work.Write("bad.json", "{\"application\": \"A\",\n \"files\": [\"C:\\\\a\", 5]}");
  work.Write("stub.exe", kStub);
  const std::string file = work.Path("warned.json");
  // An absent member has no place of its own, so the warning points to the start of the whole
  // description.
  const std::string noInterface = file + ":1:1: warning[no-interface]: /interface: is absent";
  const std::string relative =
      file + ":3:12: warning[relative-path]: /files/1: \"a.txt\" is not a full path";
  const std::string progId = file + ":5:4: warning[hkcr-subtree]: /registry/HKCR/keys/0: "
                                    "removes the key \"Example.Document\" directly below";
  ToolRun run = RunPack(file, work.Path("stub.exe"), work.Path("a.exe"));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  for (const std::string& line : {noInterface, relative, progId}) {
    EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n" << run.err;
  }
  Installation installation;
  std::string error;
  // No folder is needed, as this description names no file to read in. The comparison after it
  // shows that warnings leave the packed bytes unchanged.
  ASSERT_TRUE(InstallationFromJson(work.Read("warned.json"), "", installation, error)) << error;
  EXPECT_EQ(work.Read("a.exe"), BuildUninstallerCopy(kStub, installation));

  // With --strict the warnings are still printed as warnings; a closing line then turns them into
  // a failure, before the output is made.
  run = RunPacker("pack --strict " + Quoted(file) + " " + Quoted(work.Path("stub.exe")) + " " +
                  Quoted(work.Path("b.exe")));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find(relative), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("velmar-pack: " + file +
                         ": --strict makes the warnings above errors; nothing is written\n"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(std::filesystem::exists(work.Path("b.exe")));

  // Turned off one by one, anywhere on the command line; the last one left still counts.
  run = RunPacker("pack --no-warn=no-interface,hkcr-subtree --strict " + Quoted(file) + " " +
                  Quoted(work.Path("stub.exe")) + " " + Quoted(work.Path("b.exe")));
  EXPECT_EQ(run.exitCode, 1);
  // Standard error must begin with the remaining warning, so neither of the two turned off was
  // printed before it.
  EXPECT_EQ(run.err.rfind(relative, 0), 0u) << run.err;
  EXPECT_EQ(run.err.find("warning[no-interface]"), std::string::npos) << run.err;
  // Here the options follow the file names, and repeated --no-warn options add up instead of
  // replacing each other. The empty standard error below also proves that the description gives no
  // warnings beyond these three.
  run = RunPacker("pack --strict " + Quoted(file) + " " + Quoted(work.Path("stub.exe")) + " " +
                  Quoted(work.Path("b.exe")) +
                  " --no-warn=no-interface --no-warn=hkcr-subtree --no-warn=relative-path");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(work.Read("b.exe"), work.Read("a.exe"));

  // One letter too many makes the id unknown. A mistake on the command line ends with exit code 2,
  // while faults in descriptions and files end with 1.
  run = RunPacker("pack --no-warn=relative-paths " + Quoted(file) + " " +
                  Quoted(work.Path("stub.exe")) + " " + Quoted(work.Path("c.exe")));
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err.rfind("velmar-pack: pack: --no-warn: \"relative-paths\" is not the id of a "
                          "warning (the ids: run-selector, ",
                          0),
            0u)
      << run.err;

  run = RunPack(work.Path("bad.json"), work.Path("stub.exe"), work.Path("c.exe"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, work.Path("bad.json") +
                         ":2:21: error: /files/1: must be a string, not the number 5\n");
  EXPECT_FALSE(std::filesystem::exists(work.Path("c.exe")));
}

// The smallest program image: headers, one section of 0x200 bytes at 0x200.
std::string BareProgram() {
  // The size is 0x200 bytes of headers plus 0x200 of section data, 1024 in all, so the file ends
  // exactly where its last section does.
  std::string image(0x400, '\0');
  image[0] = 'M', image[1] = 'Z', image[0x3C] = 0x40;
  // The s suffix matters: a plain literal would count as two characters, and replacing four bytes
  // with two would shorten the image and shift all that follows.
  image.replace(0x40, 4, "PE\0\0"s);
  image[0x46] = 1;     // one section
  image[0x54] = 0xE0;  // size of the optional header
  // The section table follows the 4-byte signature, the 20-byte file header and the optional
  // header: 0x40 + 24 + 0xE0 = 0x138.
  const size_t section = 0x40 + 24 + 0xE0;
  // The field is 4 bytes from offset 16, low byte first, so 0x02 in its second byte means 0x200.
  // The pointer at offset 20 is set the same way.
  image[section + 17] = 0x02;  // size of raw data 0x200
  image[section + 21] = 0x02;  // pointer to raw data 0x200
  return image;
}

TEST(Tool, DumpSaysWhenNoBlockIsAppended) {
  ScratchFolder work;
  work.Write("bare.exe", BareProgram());
  // Both forms of the dump must fail alike, with the reason on standard error and nothing on
  // standard output.
  for (const char* mode : {"dump ", "dump --json "}) {
    const ToolRun run = RunPacker(mode + Quoted(work.Path("bare.exe")));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "velmar-pack: " + work.Path("bare.exe") +
                           ": no uninstallation information is appended: the file ends where its "
                           "program ends, after 1024 bytes (a program as built, not a packed "
                           "copy)\n");
    EXPECT_EQ(run.out, "");
  }
}

// A bundle that ends after its language block is sound: the uninstaller reads an empty
// template and images block from it.
TEST(Tool, DumpReadsABundleThatEndsAfterItsLanguageBlock) {
  ScratchFolder work;
  // After the backslash come format byte 1, the bundle length 12, the language block's length 8,
  // language id 0x0409 (1033) and a message count of 0, numbers high byte first. "App" needs its
  // own literal: directly after \x00 its A would be read as another hex digit. The 32 zero bytes
  // are four empty root records.
  const std::string plain = "\\\x01\x00\x00\x00\x0c" "\x00\x00\x00\x08" "\x00\x00\x04\x09\x00\x00\x00\x00"
                            "App\r\nShared:\r\nBackups:\r\nFiles:\r\nDirectories:\r\nRegistry:\r\n"s +
                            std::string(32, '\0');
  work.Write("copy.exe", AppendStoredBlock(kStub, WrapLayer(WrapLayer(plain, 1, 2), 3, 4)));
  const ToolRun run = RunPacker("dump " + Quoted(work.Path("copy.exe")));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("interface: format byte 1, language id 1033\n  messages: 0\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("  dialog-template block: 0 bytes\n    empty: the uninstaller shows no "
                         "window\n"),
            std::string::npos)
      << run.out;
  // Offset 18 is 1 + 1 + 4 + 4 + 8: backslash, format byte, bundle length, block length and
  // language block. The bundle ends there as its length says, so the dump reports it without
  // failing.
  EXPECT_NE(run.out.find("  the interface bundle ends at offset 18, before the length of its "
                         "dialog-template block: the uninstaller reads the dialog-template block "
                         "and the blocks after it as empty\n"),
            std::string::npos)
      << run.out;
}

// On damage the dump shows what it could read, then the damage, and fails.
TEST(Tool, DumpOfADamagedBlockShowsWhatReadsBeforeTheDamage) {
  ScratchFolder work;
  Installation installation;
  installation.applicationName = "App";
  installation.hasInterface = false;
  installation.files = {"C:\\App\\a.txt", "C:\\App\\b.txt"};
  installation.registry[CurrentUser].subkeys = {
      {block_format::kRemoveKeyFlag, "Software\\App", {}}};
  const std::string plain = BuildPlainBlock(installation);
  // The Registry section cut half-way through the HKCU record.
  const std::string cut = plain.substr(0, plain.size() - 20);
  // Wrapped after the cut, so the layers' sums match and the damage shows up first while the
  // registry records are read.
  work.Write("cut.exe", AppendStoredBlock(kStub, WrapLayer(WrapLayer(cut, 1, 2), 3, 4)));
  ToolRun run = RunPacker("dump " + Quoted(work.Path("cut.exe")));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.out.find("application name: \"App\"\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("files: 2\n  \"C:\\\\App\\\\a.txt\"\n"), std::string::npos) << run.out;
  // The registry is left out as a whole, heading included, although its first root record is still
  // complete.
  EXPECT_EQ(run.out.find("registry:"), std::string::npos) << run.out;
  // The last 20 bytes are the two empty records of HKEY_LOCAL_MACHINE and HKEY_USERS, 8 bytes
  // each, and the 4-byte subkey count of Software\App. The cut block is thus 122 bytes long and
  // ends just where that count would start.
  const std::string damage = "the unwrapped block is damaged: the subkey count of the registry "
                             "record \"HKEY_CURRENT_USER\\\\Software\\\\App\" at offset 122 is cut off by "
                             "the end of the Registry section";
  // The 9 is the length of "damage: " plus the line end, so the damage must be the very last line
  // of the output.
  EXPECT_EQ(run.out.substr(run.out.size() - damage.size() - 9), "damage: " + damage + "\n");
  EXPECT_EQ(run.err, "velmar-pack: " + work.Path("cut.exe") + ": " + damage + "\n");

  // A byte changed half-way: the layers' sums fail, the uninstaller refuses the block, and the
  // dump still shows what the bytes say.
  std::string changed = BuildUninstallerCopy(kStub, installation);
  // The byte must lie inside the stored block and behind the application name, which is still
  // expected to read as "App". Check this distance when the stub, its padding or the start of the
  // block changes.
  changed[kStub.size() + 40] ^= 0x20;
  work.Write("changed.exe", changed);
  run = RunPacker("dump " + Quoted(work.Path("changed.exe")));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.out.find("the block as far as it reads, although the uninstaller refuses it:\n"
                         "application name: \"App\"\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\ndamage: the outer layer's lane sums do not match its bytes: the "
                         "block is damaged\n"),
            std::string::npos)
      << run.out;
  // Unlike the readable dump, the JSON form gives nothing for a damaged block, so no partial
  // description can be taken for a whole one.
  run = RunPacker("dump --json " + Quoted(work.Path("changed.exe")));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
}

}  // namespace

namespace {

TEST(Tool, WindowWarningsGoToStandardErrorAndTheDump) {
  ScratchFolder work;
  work.Write("description.json", R"({"application": "A", "interface": {
    "messages": [{"id": 0, "text": "%s"}, {"id": 1, "text": "Remove %s?"}],
    "window": {"style": "WS_CAPTION", "width": 100, "height": 50,
               "font": {"face": "Tahoma", "size": 8}}}})");
  work.Write("stub.exe", kStub);
  ToolRun pack = RunPack(work.Path("description.json"), work.Path("stub.exe"), work.Path("copy.exe"));
  // Without --strict a warning leaves the exit code at 0 and the copy is written, which the dump
  // below depends on.
  EXPECT_EQ(pack.exitCode, 0) << pack.err;
  EXPECT_EQ(pack.err, work.Path("description.json") +
                          ":3:16: warning[window-style]: /interface/window/style: lacks "
                          "WS_VISIBLE: the uninstaller gives the template no parent window, so no "
                          "window appears\n");
  ToolRun dump = RunPacker("dump " + Quoted(work.Path("copy.exe")));
  EXPECT_NE(dump.out.find("    window: \"\", style WS_CAPTION, extended style 0\n"),
            std::string::npos)
      << dump.out;
  // The dump works from the copy alone, so it finds the warning anew from the packed template. It
  // has no description file to point to, and the check therefore starts at the path inside the
  // description.
  EXPECT_NE(dump.out.find("/interface/window/style: lacks WS_VISIBLE"), std::string::npos)
      << dump.out;
}

}  // namespace
