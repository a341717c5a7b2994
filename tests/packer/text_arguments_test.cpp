// Arguments and paths in any script: the tool carries them as UTF-8 into descriptions and
// files, writes them in the installation's code page, and refuses what it cannot carry with a
// message and an exit code, never by ending without one.
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "block/installation.h"
#include "tool_entry.h"
#include "description/description_json.h"
#include "signed_copies.h"
#include "test_support.h"
#include "tool_run.h"

namespace {

std::string Q(const std::string& text) { return "'" + text + "'"; }

void Put(const ScratchFolder& folder, const std::string& name, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::u8path(folder.Path(name)).parent_path());
  folder.Write(name, bytes);
}

// Describe from a staged folder of that name into a folder of that name, then pack and dump
// through those paths: each installation's texts in its code page, and its own names on the
// host.
TEST(TextArguments, NamesAndPathsInEveryScriptGoThroughDescribePackAndDump) {
  const struct {
    const char* codePage;
    std::string name, folder, file, nameBytes, fileBytes;
  } cases[] = {
      {"1251", "\u0420\u0443 App", "\u0414\u0430\u043d\u043d\u044b\u0435",
       "\u0444\u0430\u0439\u043b.txt", "\xd0\xf3 App", "\xf4\xe0\xe9\xeb.txt"},
      {"1252", "R\u00e9sum\u00e9", "Donn\u00e9es", "d\u00e9j\u00e0.txt", "R\xe9sum\xe9",
       "d\xe9j\xe0.txt"},
      {"932", "\u8868\u793a\u30bd\u30d5\u30c8", "\u30c7\u30fc\u30bf", "\u8868.txt",
       "\x95\x5c\x8e\xa6\x83\x5c\x83\x74\x83\x67", "\x95\x5c.txt"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.codePage);
    ScratchFolder work;
    Put(work, row.folder + "/stage/" + row.file, "staged");
    Put(work, row.folder + "/stub.exe", UninstallerStub());
    const std::string description = work.Path(row.folder + "/d.json");
    const std::string to = "C:\\Program Files\\" + row.name;
    ToolRun run = RunPacker("describe --code-page " + std::string(row.codePage) + " --name " +
                            Q(row.name) + " --tree " + Q(work.Path(row.folder + "/stage")) +
                            " --to " + Q(to) + " -o " + Q(description));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Installation read;
    std::string error;
    ASSERT_TRUE(InstallationFromJson(work.Read(row.folder + "/d.json"), "", read, error)) << error;
    EXPECT_EQ(read.applicationName, row.nameBytes);
    ASSERT_EQ(read.files.size(), 1u);
    EXPECT_EQ(read.files[0], "C:\\Program Files\\" + row.nameBytes + "\\" + row.fileBytes);

    const std::string copy = work.Path(row.folder + "/" + row.file + ".exe");
    run = RunPacker("pack " + Q(description) + " " + Q(work.Path(row.folder + "/stub.exe")) + " " +
                    Q(copy));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    run = RunPacker("dump " + Q(copy));
    EXPECT_EQ(run.exitCode, 0) << run.err;
  }
}

// What the tool cannot carry or the code page cannot hold ends with a message: 2 for an
// argument that is no text, 1 for a name outside the code page.
TEST(TextArguments, WhatCannotBeCarriedIsRefusedWithAMessage) {
  ScratchFolder work;
  Put(work, "stage/a.txt", "a");
  const std::string tree = " --tree " + Q(work.Path("stage"));
  const struct {
    std::string arguments;
    int exitCode;
    std::string message;
  } cases[] = {
      {"describe --name 'Bad\xe9'" + tree + " --to 'C:\\App'", 2,
       "velmar-pack: argument 3, \"Bad\\xE9\", is not UTF-8 text (byte 4)\n"},
      {"dump '/tmp/\xff.exe'", 2,
       "velmar-pack: argument 2, \"/tmp/\\xFF.exe\", is not UTF-8 text (byte 6)\n"},
      {"describe --name '\u0420\u0443 App'" + tree + " --to 'C:\\App'", 1,
       "/application: character 1, U+0420 '\u0420', is not in code page 1252"},
      {"describe --code-page 932 --name '\ud55c'" + tree + " --to 'C:\\App'", 1,
       "/application: character 1, U+D55C '\ud55c', is not in code page 932"},
      {"describe --code-page 949 --name App" + tree + " --to 'C:\\\u0e01'", 1,
       "/files/0: character 4, U+0E01 '\u0e01', is not in code page 949"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.arguments);
    const ToolRun run = RunPacker(row.arguments);
    EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
    EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// A registry file in a double-byte code page: second bytes that are '\' stay inside their
// characters and are no escapes.
TEST(TextArguments, AnsiRegistryFileInADoubleByteCodePage) {
  ScratchFolder work;
  Put(work, "stage/a.txt", "a");
  // [HKEY_CURRENT_USER\Software\表示] "ソ"="表\"
  work.Write("app.reg",
             "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\\x95\x5c\x8e\xa6]\r\n"
             "\"\x83\x5c\"=\"\x95\x5c\\\\\"\r\n");
  const ToolRun run = RunPacker("describe --code-page 932 --name App --tree " +
                                Q(work.Path("stage")) + " --to 'C:\\App' --reg " +
                                Q(work.Path("app.reg")));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("\"codePage\": 932"), std::string::npos) << run.out;
  Installation read;
  std::string error;
  ASSERT_TRUE(InstallationFromJson(run.out, "", read, error)) << error;
  const RegistrySubkey& key = read.registry[CurrentUser].subkeys.at(0).key.subkeys.at(0);
  EXPECT_EQ(key.name, "\x95\x5c\x8e\xa6");
  ASSERT_EQ(key.key.values.size(), 1u);
  EXPECT_EQ(key.key.values[0].name, "\x83\x5c");
}

// Whatever goes wrong inside a run (here the JSON library's refusal to write bytes that are not
// UTF-8) ends with a message and exit code 1, not with the run-time's abort.
TEST(TextArguments, WhatGoesWrongInsideARunEndsWithAMessage) {
  using Entry = int (*)(const std::vector<std::string>&);
  const struct {
    Entry run;
    int exitCode;
    std::string message;
  } cases[] = {
      {[](const std::vector<std::string>&) {
         return static_cast<int>(nlohmann::json(std::string("Bad\xe9")).dump().size());
       },
       1, "velmar-pack: the run stopped on an unexpected error: [json.exception.type_error.316]"},
      {[](const std::vector<std::string>&) -> int { throw std::bad_alloc(); }, 1,
       "velmar-pack: out of memory; nothing is written\n"},
      {[](const std::vector<std::string>&) -> int { throw 5; }, 1,
       "velmar-pack: the run stopped on an unexpected error\n"},
      {[](const std::vector<std::string>& args) { return args.size() == 1 ? 0 : 3; }, 0, ""},
  };
  char name[] = "velmar-pack", argument[] = "dump";
  char* argv[] = {name, argument, nullptr};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.message);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunTool(2, argv, row.run), row.exitCode);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind(row.message, 0), 0u) << err;
  }
}

}  // namespace
