// The tool's command line as its users type it: help and version, errors with exit code 2,
// options in any place, "--", "-" for the standard streams, --quiet and --verbose.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "block/block_writer.h"
#include "block/stored_block.h"
#include "command_line.h"
#include "description/code_page.h"
#include "description/description_json.h"
#include "description/file_bytes.h"
#include "help_text.h"
#include "signed_copies.h"
#include "test_support.h"
#include "tool_run.h"

using namespace std::string_literals;

namespace {

// Single quotes make the path one word for the shell and keep its spaces and backslashes as they
// are. A path that itself holds a single quote would end the word early, so the tests use none.
std::string Q(const std::string& path) { return "'" + path + "'"; }

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Built once, before any test runs, and shared by the tests that pack. Because this happens during
// static initialization, UninstallerStub must not depend on a global of another source file, whose
// construction order is not fixed.
const std::string kStub = UninstallerStub();

// Help wins over what is wrong elsewhere on the line: the describe row has the unknown option
// --bogus before -h and must still exit with 0 and leave standard error empty. --help counts on
// either side of the command's name.
TEST(CommandLine, HelpAndVersionGoToStandardOutputWithExitZero) {
  const struct {
    const char* arguments;
    const char* starts;
  } cases[] = {
      {"--help", "Usage: velmar-pack pack "},
      {"-h", "Usage: velmar-pack pack "},
      {"pack --help", "Usage: velmar-pack pack [--strict] DESCRIPTION STUB OUTPUT\n"},
      {"--help dump", "Usage: velmar-pack dump [--json] COPY\n"},
      {"describe --name A --bogus -h", "Usage: velmar-pack describe "},
      {"--version", "velmar-pack "},
      {"dump --version", "velmar-pack "},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.arguments);
    const ToolRun run = RunPacker(each.arguments);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // rfind with position 0 can match only at the very start, so it gives 0 for a prefix and npos
    // otherwise. The rest of the help may change without touching the rows.
    EXPECT_EQ(run.out.rfind(each.starts, 0), 0u) << run.out;
  }
  const std::string version = RunPacker("--version").out;
  // The first newline has to be the last character. For "velmar-pack 1\n", 14 characters long,
  // both sides are 13; a second line would put the first newline earlier.
  EXPECT_EQ(version.find('\n'), version.size() - 1) << "one line, as manual page makers read it";
}

// The whole help is the manual page: every option of every command is in it, and in the help
// of its command.
TEST(CommandLine, EveryOptionIsInTheHelp) {
  const std::string whole = ToolHelp();
  for (const CommandRule& command : Commands()) {
    const std::string own = CommandHelp(command.name);
    // The two spaces before the name and the one after it find the command as a word of its own at
    // an indent. The "velmar-pack pack" of a usage line has one space there and does not count.
    EXPECT_TRUE(Contains(whole, "  " + std::string(command.name) + " ")) << command.name;
    for (const OptionRule& option : command.options) {
      SCOPED_TRACE(std::string(command.name) + " " + option.name);
      EXPECT_TRUE(Contains(whole, option.name));
      EXPECT_TRUE(Contains(own, option.name));
      // shortName is null for an option without a short form, and a std::string must not be built
      // from null. Where there is one, the help has to show it followed by a comma and a space.
      if (option.shortName) {
        EXPECT_TRUE(Contains(own, std::string(option.shortName) + ", "));
      }
    }
  }
}

// The shell's completion offers every command, every option and every code page.
TEST(CommandLine, TheCompletionKnowsEveryOptionAndCodePage) {
  std::string completion, error;
  ASSERT_TRUE(ReadFileBytes(VELMAR_COMPLETION_PATH, completion, error, 1 << 20)) << error;
  // Whole words are compared here, not parts of the text: a completion that offers --shared-com
  // does not thereby offer --shared.
  std::set<std::string> words;
  std::string word;
  // A word enters the set when a character that cannot belong to it follows, so the added newline
  // brings in a word at the very end of the file. Dashes count as word characters, which keeps
  // "--code-page" in one piece.
  for (const char c : completion + "\n") {
    // isalnum is undefined for negative values, which a plain char above 0x7F can be; the cast
    // keeps bytes outside ASCII in range.
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') {
      word += c;
    } else if (!word.empty()) {
      words.insert(word);
      word.clear();
    }
  }
  for (const CommandRule& command : Commands()) {
    EXPECT_TRUE(words.count(command.name)) << command.name;
    for (const OptionRule& option : command.options) {
      EXPECT_TRUE(words.count(option.name)) << option.name;
      if (option.shortName) {
        EXPECT_TRUE(words.count(option.shortName)) << option.shortName;
      }
    }
  }
  // latin1 is checked along with the numbers, as a further name that the completion has to offer.
  const std::string codePages = SupportedCodePages() + ", latin1";
  for (size_t at = 0; at < codePages.size();) {
    // Splits at ", ". For "1251, latin1" the first end is 4 and the next start 6; then find gives
    // npos, min turns it into the size 12, and the next start 14 ends the loop. Without min, npos
    // + 2 would wrap around to 1 and the loop would go on.
    const size_t end = std::min(codePages.find(", ", at), codePages.size());
    EXPECT_TRUE(words.count(codePages.substr(at, end - at))) << codePages.substr(at, end - at);
    at = end + 2;
  }
}

// Asking for help does not rescue an unknown command: "unpack --help" is an error, while "pack
// --help" above exits with 0. Each row holds the beginning of its message, so a row may stop
// before wording that is free to change.
TEST(CommandLine, EveryCommandLineErrorExitsWithTwo) {
  ScratchFolder work;
  // The staged folder exists and holds a file, so that the --to is the one thing wrong in the row
  // that names it.
  std::filesystem::create_directories(work.Path("stage"));
  work.Write("stage/a.txt", "a");
  const struct {
    std::string arguments;
    std::string error;  // after "velmar-pack: "
  } cases[] = {
      {"", "no command given (pack, dump or describe)"},
      {"unpack x", "unpack is not a command (pack, dump or describe)"},
      {"unpack --help", "unpack is not a command"},
      {"--strict pack a b c", "--strict is no option before a command"},
      {"pack a.json", "pack: takes a description, a stub and an output file, not 1 file"},
      {"pack a b c d", "pack: takes a description, a stub and an output file, not 4 files"},
      {"pack --strict a --strict b c", "pack: --strict is given twice"},
      {"pack - - out.exe", "pack: standard input (-) can be read once"},
      {"dump --xml copy.exe", "dump: --xml is not an option of dump"},
      {"dump --json=yes copy.exe", "dump: --json takes no value"},
      {"describe --name", "describe: --name needs a value"},
      {"describe --name A --name B", "describe: --name is given twice"},
      {"describe x.json", "describe: takes no files"},
      {"describe", "describe: --name: the application needs a name"},
      {"describe --to 'C:\\App'", "describe: --to follows a --tree"},
      {"describe --name A --code-page 65001", "describe: --code-page: \"65001\" is not"},
      {"describe --name A --code-page 12x", "describe: --code-page: \"12x\" is not"},
      {"describe --name A --owned 'HKEY_CURRENT_CONFIG\\X'", "describe: --owned: "},
      {"describe --name A --existing HKEY_CURRENT_USER", "describe: --existing: "},
      {"describe --tree " + Q(work.Path("stage")) + " --to 'C:\\'",
       "describe: --to: \"C:\\\" is no folder of an installation"},
      {"describe --name A --reg - --interface -", "describe: standard input (-) can be read"},
      {"describe --name A --backup 'C:\\a=C:\\b=-'", "describe: --backup: the target's file"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.arguments);
    // Some rows name "-" as an input. With /dev/null there, a tool that did read it would get an
    // empty input at once instead of waiting for the terminal of whoever runs the tests.
    const ToolRun run = RunPacker(each.arguments + " </dev/null");
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("velmar-pack: " + each.error, 0), 0u) << run.err;
    // The newline before "Usage:" demands that the usage starts a line of its own after the
    // message.
    EXPECT_TRUE(Contains(run.err, "\nUsage: velmar-pack ")) << run.err;
  }
}

// A description that pack accepts with a warning: "a.txt" is a relative path. Without --strict the
// copy is written, with it the run fails, so the exit code tells whether --strict was seen.
const char* const kWarned = R"({"application": "A", "files": ["a.txt"]})";

TEST(CommandLine, OptionsStandAnywhereAndDashDashEndsThem) {
  ScratchFolder work;
  work.Write("warned.json", kWarned);
  work.Write("stub.exe", kStub);
  // --strict after the files still refuses the warned description.
  ToolRun run = RunPacker("pack " + Q(work.Path("warned.json")) + " " + Q(work.Path("stub.exe")) +
                          " " + Q(work.Path("a.exe")) + " --strict");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(Contains(run.err, "--strict makes the warnings above errors")) << run.err;
  // The listing holds the two inputs and nothing else: a refused description must not leave a.exe
  // behind.
  EXPECT_EQ(work.Names(), (std::vector<std::string>{"stub.exe", "warned.json"}));

  // Files whose names look like options, after "--".
  work.Write("--strict", kWarned);
  work.Write("-q.exe", kStub);
  // The run takes place in the scratch folder so that the names can be given bare; with a full
  // path they would start with a slash and not look like options. After "--" the description is
  // the file "--strict", the stub "-q.exe" and the output "-v.exe".
  run = RunPacker("pack -- --strict -q.exe -v.exe", work.Path(""));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(Contains(run.err, "warning[relative-path]: /files/0")) << "not quiet, not strict: " << run.err;
  const ToolRun dump = RunPacker("dump -- -v.exe --json", work.Path(""));
  EXPECT_EQ(dump.exitCode, 2) << "--json after -- is a second file";
  const ToolRun json = RunPacker("dump -- -v.exe", work.Path(""));
  EXPECT_EQ(json.exitCode, 0) << json.err;
  EXPECT_EQ(RunPacker("dump " + Q(work.Path("-v.exe")) + " --json").out,
            RunPacker("dump --json " + Q(work.Path("-v.exe"))).out);

  // A long option's value after "=", and a value that starts with a dash.
  run = RunPacker("describe --name=-App --code-page=1251");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  Installation installation;
  std::string error;
  // The output is read back rather than compared as text, which shows that the dash survived as
  // part of the name.
  ASSERT_TRUE(InstallationFromJson(run.out, "", installation, error)) << error;
  EXPECT_EQ(installation.applicationName, "-App");
  EXPECT_TRUE(Contains(run.out, "\"codePage\": 1251")) << run.out;
}

TEST(CommandLine, DashIsStandardInputOrOutput) {
  ScratchFolder work;
  work.Write("window.bin", "template bytes");
  const std::string description =
      R"({"application": "App", "files": ["C:\\App\\a.txt"],
          "interface": {"messages": [{"id": 1, "text": "Remove %s?"}], "templateFile": "window.bin"}})";
  work.Write("description.json", description);
  work.Write("stub.exe", kStub);
  Installation installation;
  std::string error;
  ASSERT_TRUE(InstallationFromJson(description, work.Path(""), installation, error)) << error;
  // The expected bytes come from the library, from the same description and stub. The runs below
  // are compared with them byte for byte, so a message that strayed to standard output would show.
  const std::string copy = BuildUninstallerCopy(kStub, installation);

  // The description on standard input names its files from the current folder; the copy,
  // bytes of every value, on standard output.
  ToolRun run = RunPacker("pack - stub.exe - <description.json", work.Path(""));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, copy);
  run = RunPacker("pack description.json - - <stub.exe", work.Path(""));
  EXPECT_EQ(run.out, copy);
  // No folder is given to this run. The shell still opens the description by its full path, but
  // window.bin is looked for in the current folder. The code is 1, not 2, as the command line
  // itself is right; the templateFile stands on the description's second line, hence "<stdin>:2:".
  run = RunPacker("pack - stub.exe copy.exe <" + Q(work.Path("description.json")));
  EXPECT_EQ(run.exitCode, 1) << "the template is not in this folder";
  EXPECT_EQ(run.err.rfind("<stdin>:2:", 0), 0u) << run.err;
  EXPECT_TRUE(Contains(run.err, ": error: /interface/templateFile: ")) << run.err;

  work.Write("copy.exe", copy);
  const ToolRun fromFile = RunPacker("dump copy.exe", work.Path(""));
  run = RunPacker("dump - <copy.exe", work.Path(""));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::string expected = fromFile.out;
  // The dump shows the name it was given; its first mention, the 8 characters of "copy.exe",
  // becomes "<stdin>". All other text must be the same from a file and from standard input.
  expected.replace(expected.find("copy.exe"), 8, "<stdin>");
  EXPECT_EQ(run.out, expected);

  // describe: a registry file on standard input, the description on standard output.
  work.Write("app.reg", "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\Maker\\App]\r\n\"V\"=\"1\"\r\n"
                        "\"Gone\"=-\r\n");
  run = RunPacker("describe --name App --reg - -o - <app.reg", work.Path(""));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(Contains(run.out, "\"name\": \"App\"")) << run.out;
  EXPECT_TRUE(Contains(run.err, "velmar-pack: describe: note: <stdin>: line 4: deletes a value"))
      << run.err;
  EXPECT_EQ(work.Names(), (std::vector<std::string>{"app.reg", "copy.exe", "description.json",
                                                    "stub.exe", "window.bin"}))
      << "no file named -";
}

TEST(CommandLine, QuietLeavesErrorsOnlyAndVerboseAddsTheSummary) {
  ScratchFolder work;
  std::filesystem::create_directories(work.Path("stage"));
  work.Write("stage/a.txt", "a");
  work.Write("warned.json", kWarned);
  work.Write("stub.exe", kStub);
  // A note (the name taken from the folder) and a warning (a key directly below a root).
  const std::string describe = "describe --tree " + Q(work.Path("stage")) +
                               " --to 'C:\\App' --owned 'HKEY_CURRENT_USER\\Software'";
  const std::string note = "velmar-pack: describe: note: --name: none given";
  const std::string warning = "velmar-pack: describe: warning[root-subtree]: /registry/HKCU/keys/0";
  // The summary writes paths as JSON strings, so each backslash is doubled once in the output and
  // once more in this literal.
  const std::string summary = "\nfiles: 1\n  \"C:\\\\App\\\\a.txt\"\n";

  ToolRun run = RunPacker(describe);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(Contains(run.err, note) && Contains(run.err, warning)) << run.err;
  EXPECT_FALSE(Contains(run.err, summary)) << "the summary only when verbose: " << run.err;
  // Kept to show that -v and -q change standard error alone: the description must come out the
  // same in the runs below.
  const std::string description = run.out;

  run = RunPacker(describe + " -v");
  EXPECT_TRUE(Contains(run.err, note) && Contains(run.err, summary)) << run.err;
  EXPECT_EQ(run.out, description);

  // Here the option stands before the command. --quiet may do so, while --strict in that place is
  // an error.
  run = RunPacker("-q " + describe);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, description);

  // Under --strict the warnings are the errors: --quiet shows them, not the notes.
  run = RunPacker(describe + " --quiet --strict");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_FALSE(Contains(run.err, note)) << run.err;
  EXPECT_TRUE(Contains(run.err, warning)) << run.err;

  run = RunPacker("pack -q " + Q(work.Path("warned.json")) + " " + Q(work.Path("stub.exe")) + " " +
                  Q(work.Path("a.exe")));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
  // Without --strict, -q hid this warning. Now it is the reason for the failure, so it must be
  // shown even when quiet.
  run = RunPacker("pack -q --strict " + Q(work.Path("warned.json")) + " " +
                  Q(work.Path("stub.exe")) + " " + Q(work.Path("b.exe")));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(Contains(run.err, "warning[relative-path]: /files/0")) << run.err;
}

}  // namespace
