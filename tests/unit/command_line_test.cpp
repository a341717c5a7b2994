// The options of the command line: where each is looked for.
#include <gtest/gtest.h>

#include <string>

#include "engine/command_line.h"

namespace {

std::string Text(const ByteString& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Length());
}

TEST(CommandLine, EachOptionIsLookedForWhereItsRuleSays) {
  const struct {
    const char* typed;
    bool silent, noRemoveSelf, preview;
    const char* logPath;
  } cases[] = {
      {"\"C:\\App\\uninstall.exe\" /silent /NoRemove /Preview", true, true, true, ""},
      {"C:\\App\\uninstall.exe", false, false, false, ""},
      // "/SILENT" and "/NOREMOVE" count in the program's name too.
      {"\"C:/Silent/uninstall.exe\"", true, false, false, ""},
      {"C:/App/NoRemove.exe", false, true, false, ""},
      // "/PREVIEW" counts only in the arguments, quoted name or not.
      {"\"C:/Previews/uninstall.exe\" /SILENT", true, false, false, ""},
      {"C:/PREVIEWS/uninstall.exe", false, false, false, ""},
      {"C:/Previews/uninstall.exe /preview", false, false, true, ""},
      // Nothing counts inside the log option's path.
      {"uninstall.exe /LOG=C:\\/PREVIEW/SILENT.txt", false, false, false, "C:\\/PREVIEW/SILENT.txt"},
      {"uninstall.exe /LOG=\"C:\\My Logs\\/NOREMOVE.txt\" /PREVIEW", false, false, true,
       "C:\\My Logs\\/NOREMOVE.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    CommandLineOptions options{};
    ReadCommandLine(c.typed, options);
    EXPECT_EQ(options.silent, c.silent);
    EXPECT_EQ(options.noRemoveSelf, c.noRemoveSelf);
    EXPECT_EQ(options.preview, c.preview);
    EXPECT_EQ(Text(options.logPath), c.logPath);
  }
}

}  // namespace
