// The velmar-pack tool itself, run as a separate process.
#include <sys/wait.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "description_json.h"
#include "test_support.h"
#include "uninstall_block.h"

using namespace std::string_literals;

namespace {

struct ToolRun {
  int exitCode;
  std::string out, err;
};

ToolRun RunPacker(const std::string& arguments) {
  ScratchFolder capture;
  const std::string command = "'" VELMAR_PACK_PATH "' " + arguments + " >'" +
                              capture.Path("stdout") + "' 2>'" + capture.Path("stderr") + "'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, capture.Read("stdout"),
          capture.Read("stderr")};
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

ToolRun RunPack(const std::string& description, const std::string& stub,
                const std::string& output) {
  return RunPacker("pack " + Quoted(description) + " " + Quoted(stub) + " " + Quoted(output));
}

const std::string kStub = "MZ\x90\x00 not a real program"s;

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

TEST(Tool, PackThenDumpJsonThenPackGivesTheSameCopy) {
  ScratchFolder work, elsewhere;
  work.Write("window.bin", "VD\x00\x01 template"s);
  work.Write("description.json", kDescription);
  work.Write("stub.exe", kStub);

  ToolRun pack = RunPack(work.Path("description.json"), work.Path("stub.exe"), work.Path("copy.exe"));
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  Installation installation;
  std::string error;
  ASSERT_TRUE(InstallationFromJson(kDescription, work.Path(""), installation, error)) << error;
  EXPECT_EQ(work.Read("copy.exe"), BuildUninstallerCopy(kStub, installation));

  const ToolRun dump = RunPacker("dump --json " + Quoted(work.Path("copy.exe")));
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  // Elsewhere: the dumped description carries the template itself, not the file's name.
  elsewhere.Write("dumped.json", dump.out);
  pack = RunPack(elsewhere.Path("dumped.json"), work.Path("stub.exe"), elsewhere.Path("again.exe"));
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  EXPECT_EQ(elsewhere.Read("again.exe"), work.Read("copy.exe"));
}

TEST(Tool, DumpPrintsTheBlockReadably) {
  ScratchFolder work;
  work.Write("window.bin", "1234");
  work.Write("description.json", kDescription);
  work.Write("stub.exe", kStub);
  ASSERT_EQ(RunPack(work.Path("description.json"), work.Path("stub.exe"), work.Path("copy.exe"))
                .exitCode,
            0);
  Installation installation;
  std::string error;
  ASSERT_TRUE(InstallationFromJson(kDescription, work.Path(""), installation, error)) << error;
  const size_t plainSize = BuildPlainBlock(installation).size();
  const ToolRun dump = RunPacker("dump " + Quoted(work.Path("copy.exe")));
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  const std::string expected =
      "uninstaller copy " + work.Path("copy.exe") + ": stub 23 bytes, stored block " +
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
      "  HKEY_USERS: nothing recorded\n";
  EXPECT_EQ(dump.out, expected);
}

TEST(Tool, FailedPackNamesTheFaultAndLeavesNoOutputBehind) {
  ScratchFolder work;
  work.Write("bad.json", R"({"application": "A", "files": ["C:\\a\r"]})");
  work.Write("good.json", R"({"application": "A"})");
  work.Write("stub.exe", kStub);
  work.Write("kept.exe", "the previous copy");
  const std::vector<std::string> before = work.Names();

  ToolRun run = RunPack(work.Path("bad.json"), work.Path("stub.exe"), work.Path("new.exe"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "velmar-pack: " + work.Path("bad.json") +
                         ": /files/0: holds a CR at character 5, which a line cannot hold\n");

  run = RunPack(work.Path("bad.json"), work.Path("stub.exe"), work.Path("kept.exe"));
  EXPECT_EQ(run.exitCode, 1);

  run = RunPack(work.Path("good.json"), work.Path("none.exe"), work.Path("new.exe"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "velmar-pack: " + work.Path("none.exe") +
                         ": cannot open it: No such file or directory\n");

  // The output's folder is a file: the temporary file beside it cannot be made.
  run = RunPack(work.Path("good.json"), work.Path("stub.exe"), work.Path("stub.exe/new.exe"));
  EXPECT_EQ(run.exitCode, 1);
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
  damaged[kStub.size()] ^= 1;
  work.Write("damaged.exe", damaged);
  work.Write("beyond.exe", kStub + "\xff\x00\x00\x00"s);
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
                         ": the trailer gives the offset 255 for the stored block, but the "
                         "trailer itself starts at 23\n");

  // Bytes after the registry records: the uninstaller ignores them, no description has them.
  const std::string note =
      "5 bytes at offset 113 after the four root records of the Registry section are ignored";
  run = RunPacker("dump " + Quoted(work.Path("odd.exe")));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("\nnotes (read as the uninstaller reads them, but not as this packer "
                         "writes):\n  " + note + "\n"),
            std::string::npos)
      << run.out;
  run = RunPacker("dump --json " + Quoted(work.Path("odd.exe")));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "velmar-pack: " + work.Path("odd.exe") +
                         ": no description packs back into this block: " + note + "\n");
  EXPECT_EQ(run.out, "");
}

TEST(Tool, WrongArgumentsShowTheUsage) {
  for (const char* arguments : {"", "pack a.json", "dump --xml copy.exe", "unpack x"}) {
    SCOPED_TRACE(arguments);
    const ToolRun run = RunPacker(arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err.rfind("usage:\n", 0), 0u) << run.err;
  }
}

}  // namespace
