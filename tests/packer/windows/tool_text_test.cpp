// velmar-pack.exe started with a wide command line, on files whose names are in other scripts
// than the system's ANSI code page: what it writes carries every character, and what it cannot
// carry ends with a message and an exit code.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/host_paths.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

std::wstring Wide(const std::string& utf8) {
  std::wstring wide(utf8.size() + 1, L'\0');
  const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                        &wide[0], static_cast<int>(wide.size()));
  wide.resize(static_cast<size_t>(count));
  return wide;
}

// A folder of the test's own under the temporary directory, its name in three scripts.
class WideFolder {
 public:
  WideFolder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    root_ = fs::path(temp) / (L"packer-\u0442\u0435\u043a\u0441\u0442-\u8868-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(++count_));
    std::error_code ignored;
    fs::remove_all(root_, ignored);
    fs::create_directories(root_);
  }
  ~WideFolder() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path Path(const std::string& relative) const { return root_ / fs::u8path(relative); }
  // The path as the tool is given it: UTF-8, converted to the wide command line.
  std::string Text(const std::string& relative) const { return Path(relative).u8string(); }
  void Write(const std::string& relative, const std::string& bytes) const {
    fs::create_directories(Path(relative).parent_path());
    std::ofstream out(Path(relative), std::ios::binary);
    out << bytes;
    EXPECT_TRUE(out.good()) << relative;
  }
  std::string Read(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }

 private:
  static int count_;
  fs::path root_;
};
int WideFolder::count_ = 0;

struct ToolRun {
  DWORD exitCode = 0;
  std::string out, err;
};

// Runs the tool with the arguments (UTF-8, as a command line) through CreateProcessW.
ToolRun RunTool(const std::wstring& arguments) {
  WideFolder capture;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE out = CreateFileW(capture.Path("out").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                           CREATE_ALWAYS, 0, nullptr);
  HANDLE err = CreateFileW(capture.Path("err").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                           CREATE_ALWAYS, 0, nullptr);
  std::wstring commandLine = L"\"" + Wide(PackerPath()) + L"\" " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process = {};
  ToolRun run;
  if (CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                     &startup, &process)) {
    WaitForSingleObject(process.hProcess, 60000);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    ADD_FAILURE() << "the tool did not start: " << GetLastError();
  }
  CloseHandle(out);
  CloseHandle(err);
  run.out = capture.Read("out");
  run.err = capture.Read("err");
  return run;
}

ToolRun RunTool(const std::string& arguments) { return RunTool(Wide(arguments)); }

std::string Q(const std::string& text) { return "\"" + text + "\""; }

// Describe a staged folder into a description beside it, with a backup whose target the
// staged folder holds; pack onto a stub in that folder; dump the copy: every path in the
// installation's script, none in the system's.
TEST(ToolText, NamesAndPathsInEveryScriptGoThroughDescribePackAndDump) {
  const struct {
    const char* codePage;
    std::string name, folder, file, nameQuoted, fileQuoted;
  } cases[] = {
      {"1251", "\u0420\u0443 App", "\u0414\u0430\u043d\u043d\u044b\u0435",
       "\u0444\u0430\u0439\u043b.txt", "\\xD0\\xF3 App", "\\xF4\\xE0\\xE9\\xEB.txt"},
      {"1252", "R\u00e9sum\u00e9", "Donn\u00e9es", "d\u00e9j\u00e0.txt", "R\\xE9sum\\xE9",
       "d\\xE9j\\xE0.txt"},
      {"932", "\u8868\u793a\u30bd\u30d5\u30c8", "\u30c7\u30fc\u30bf", "\u8868.txt",
       "\\x95\\\\\\x8E\\xA6\\x83\\\\\\x83t\\x83g", "\\x95\\\\.txt"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.codePage);
    WideFolder work;
    work.Write(row.folder + "\\stage\\" + row.file, "staged");
    work.Write(row.folder + "\\stub.exe", ReadWholeFile(UninstallerPath()));
    const std::string to = "C:\\Program Files\\" + row.name;
    ToolRun run = RunTool(
        "describe --code-page " + std::string(row.codePage) + " --name " + Q(row.name) +
        " --tree " + Q(work.Text(row.folder + "\\stage")) + " --to " + Q(to) + " --backup " +
        Q(to + "\\old=" + to + "\\" + row.file) + " -o " + Q(work.Text(row.folder + "\\d.json")));
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    const std::string description = work.Read(row.folder + "\\d.json");
    EXPECT_NE(description.find("\"application\": \"" + row.name + "\""), std::string::npos)
        << description;
    EXPECT_NE(description.find("\"time\": \""), std::string::npos)
        << "the backup's target as staged, opened by its wide path\n"
        << description;

    const std::string copy = work.Text(row.folder + "\\" + row.file + ".exe");
    run = RunTool("pack " + Q(work.Text(row.folder + "\\d.json")) + " " +
                  Q(work.Text(row.folder + "\\stub.exe")) + " " + Q(copy));
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    run = RunTool("dump " + Q(copy));
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_NE(run.out.find("\"" + row.nameQuoted + "\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(row.nameQuoted + "\\\\" + row.fileQuoted + "\""), std::string::npos)
        << run.out;
  }
}

// What the tool cannot carry or the code page cannot hold ends with a message.
TEST(ToolText, WhatCannotBeCarriedIsRefusedWithAMessage) {
  WideFolder work;
  work.Write("stage\\a.txt", "a");
  const std::wstring tree = Wide(" --tree " + Q(work.Text("stage")) + " --to \"C:\\App\"");
  const struct {
    std::wstring arguments;
    DWORD exitCode;
    std::string message;
  } cases[] = {
      {L"describe --name \"\u0420\u0443 App\"" + tree, 1,
       "/application: character 1, U+0420 '\u0420', is not in code page 1252"},
      {L"describe --code-page 950 --name \"\u7e41\u9ad4\"" + tree, 0, ""},
      {L"describe --code-page 936 --name \"\ud55c\"" + tree, 1,
       "/application: character 1, U+D55C '\ud55c', is not in code page 936"},
      {std::wstring(L"describe --name A") + wchar_t(0xD800) + L"B" + tree, 2,
       "velmar-pack: argument 3 holds at character 2 half of a UTF-16 surrogate pair"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.message);
    const ToolRun run = RunTool(row.arguments);
    EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
    EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
  }
}

}  // namespace
