// An installation described by `velmar-pack describe` from its staged folder and the registry
// file it imported, packed onto a copy of the real uninstaller as described, and run: what it
// put on the system goes, and everything beside it stays.
#include <gtest/gtest.h>

#include <string>

#include "e2e/windows_version.h"
#include "support/host_paths.h"
#include "support/registry_state.h"
#include "support/robot.h"
#include "support/scratch_dir.h"
#include "support/uninstaller_copies.h"

namespace {

// The registry file in the form the registry editor writes: version 5, UTF-16 LE with a mark.
std::string Utf16File(const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  for (char c : ascii) {
    if (c == '\n') bytes += std::string("\r\0", 2);
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// A string of a registry file: backslashes and quotes escaped.
std::string Escaped(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '\\' || c == '"') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::string RunTool(const std::string& commandLine, DWORD& exitCode) {
  return RunToEnd(commandLine, exitCode) ? "" : "timed out: " + commandLine;
}

// Runs the packer with the arguments: "" when it ended with exit code 0, else what happened.
std::string Packer(const std::string& arguments) {
  DWORD exitCode = 99;
  const std::string commandLine = Quoted(PackerPath()) + " " + arguments;
  const std::string timedOut = RunTool(commandLine, exitCode);
  if (!timedOut.empty() || exitCode == 0) return timedOut;
  return "exit code " + std::to_string(exitCode) + ": " + commandLine;
}

// Packs the description onto a copy of the uninstaller at copy, with the pack options given.
std::string Pack(const std::string& description, const std::string& copy,
                 const std::string& options = "") {
  return Packer("pack " + options + Quoted(description) + " " + Quoted(UninstallerPath()) + " " +
                Quoted(copy));
}

// The copy moved itself out of the install folder, as its log says: its moved file goes too.
void DeleteMovedOutCopy(const std::string& log, const std::string& copy) {
  const std::string movedMarker = "out of the application's folder: " + copy + " to ";
  const size_t moved = log.find(movedMarker);
  ASSERT_NE(moved, std::string::npos) << log;
  const size_t movedStart = moved + movedMarker.size();
  DeleteFileA(log.substr(movedStart, log.find("\r\n", movedStart) - movedStart).c_str());
}

TEST(DescribedInstallation, GoesWholeAndLeavesWhatIsBesideIt) {
  ScratchDir dir("described");
  const std::string base = "Software\\VelmarDescribed" + std::to_string(GetCurrentProcessId());
  ScratchKey keys(HKEY_CURRENT_USER, base);

  // What the installer put in place: the staged folder copied to the install folder, beside
  // folders and files that are not the installation's.
  const char* const staged[] = {"app.exe", "readme.txt", "data\\settings.ini",
                                "data\\deep\\more\\x.dat", "lang\\de.txt"};
  for (const char* file : staged) {
    dir.Write(std::string("stage\\") + file, std::string("staged ") + file);
    dir.Write(std::string("Program\\App\\") + file, std::string("staged ") + file);
  }
  dir.MakeDir("stage\\empty");
  dir.MakeDir("Program\\App\\empty");
  dir.Write("Program\\App-beside.txt", "not the installation's");
  dir.Write("Program\\Apps\\other.txt", "another application's");
  const std::string install = dir.Path("Program\\App");

  // The registry file as the installation imported it, and keys beside it.
  const std::string reg = Utf16File(
      "Windows Registry Editor Version 5.00\n\n"
      "[HKEY_CURRENT_USER\\" + base + "\\App]\n"
      "\"InstallDir\"=\"" + Escaped(install) + "\"\n"
      "@=\"default\"\n"
      "\"Flags\"=dword:00000003\n"
      "[HKEY_CURRENT_USER\\" + base + "\\App\\Settings]\n"
      "\"Window\"=hex:00,01,\\\n  02,03\n"
      "[HKEY_CURRENT_USER\\" + base + "\\Owned]\n"
      "\"Version\"=\"1.0\"\n"
      "[-HKEY_CURRENT_USER\\" + base + "\\Obsolete]\n");
  const std::string regFile = dir.Write("app.reg", reg);
  for (const char* key : {"\\App", "\\App\\Settings", "\\Owned"}) {
    ASSERT_TRUE(CreateRegistryKey(HKEY_CURRENT_USER, base + key));
  }
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, base + "\\App", "InstallDir", install));
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, base + "\\App", "", "default"));
  ASSERT_TRUE(SetRegistryDword(HKEY_CURRENT_USER, base + "\\App", "Flags", 3));
  ASSERT_TRUE(SetRegistryValue(HKEY_CURRENT_USER, base + "\\App\\Settings", "Window", REG_BINARY,
                               std::string("\0\1\2\3", 4)));
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, base + "\\Owned", "Version", "1.0"));
  // What the application wrote later below the key it owns goes with it.
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, base + "\\Owned\\Cache\\Recent", "1", "a"));
  // Beside the recorded keys: a value of the parent, a sibling key, and a sibling whose name
  // starts like a recorded one.
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, base, "Sentinel", "stays"));
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, base + "\\Other", "Sentinel", "stays"));
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, base + "\\Apps", "Sentinel", "stays"));

  const std::string description = dir.Path("description.json");
  DWORD exitCode = 99;
  // The application's name is the run's own: it names the mutex that keeps a second run of one
  // uninstallation out, and the runs for other systems go on side by side.
  const std::string name = "Described App " + std::to_string(GetCurrentProcessId());
  ASSERT_EQ(Packer("describe --name " + Quoted(name) + " --tree " + Quoted(dir.Path("stage")) +
                   " --to " + Quoted(install) + " --reg " + Quoted(regFile) + " --owned " +
                   Quoted("HKEY_CURRENT_USER\\" + base + "\\Owned") + " -o " + Quoted(description)),
            "");
  const std::string copy = VersionedName(install + "\\uninstall.exe");
  ASSERT_EQ(Pack(description, copy), "") << "the description packs without edits";

  const std::string log = dir.Path("run.log");
  ASSERT_EQ(RunTool(Quoted(copy) + " /SILENT /NOREMOVE /LOG=" + Quoted(log), exitCode), "");
  EXPECT_EQ(exitCode, 1u) << ReadWholeFile(log);
  const std::string text = ReadWholeFile(log);
  DeleteMovedOutCopy(text, copy);

  EXPECT_FALSE(PathExists(install)) << text;
  EXPECT_TRUE(PathExists(dir.Path("Program\\App-beside.txt")));
  EXPECT_TRUE(PathExists(dir.Path("Program\\Apps\\other.txt")));
  EXPECT_TRUE(PathExists(dir.Path("stage\\app.exe"))) << "the staging is not the installation";

  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, base + "\\App")) << text;
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, base + "\\Owned")) << text;
  EXPECT_TRUE(RegistryKeyExists(HKEY_CURRENT_USER, base)) << "a parent key is a path only";
  EXPECT_TRUE(RegistryValueExists(HKEY_CURRENT_USER, base, "Sentinel"));
  EXPECT_TRUE(RegistryValueExists(HKEY_CURRENT_USER, base + "\\Other", "Sentinel"));
  EXPECT_TRUE(RegistryValueExists(HKEY_CURRENT_USER, base + "\\Apps", "Sentinel"));
}

// The same in the system's double-byte code page (described_installation_tests_cp932): names
// whose second bytes are '\' in the staged folder, the registry file and the keys, passed to
// describe on the command line, written by describe and pack in that code page, and found by
// the run under the same names.
TEST(DescribedInstallation, NamesInTheSystemsDoubleByteCodePage) {
  if (GetACP() != 932) GTEST_SKIP() << "code page " << GetACP();
  ScratchDir dir("described-dbcs");
  const std::string table = "\x95\x5c", soft = "\x83\x5c\x83\x74\x83\x67";  // 表, ソフト
  const std::string scratch = "Software\\VelmarDescribed" + std::to_string(GetCurrentProcessId());
  ScratchKey keys(HKEY_CURRENT_USER, scratch);
  const std::string base = scratch + "\\" + soft;

  for (const std::string& file : {table + ".txt", soft + "\\" + table + "\x8e\xa6.dat"}) {
    dir.Write("stage\\" + file, "staged");
    dir.Write("Program\\" + soft + "\\" + file, "staged");
  }
  dir.Write("Program\\" + soft + "x\\keep.txt", "another application's");
  dir.Write("Program\\" + table + ".txt", "beside the installation");
  const std::string install = dir.Path("Program\\" + soft);

  const std::string regFile = dir.Write(
      "app.reg", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" + base + "\\" + table + "]\r\n\"" + soft +
                     "\"=\"" + table + "\\\\\"\r\n");
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, base + "\\" + table, soft, table + "\\"));
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, base + "x", "Sentinel", "stays"));

  const std::string description = dir.Path("description.json");
  DWORD exitCode = 99;
  const std::string name = soft + " " + std::to_string(GetCurrentProcessId());
  ASSERT_EQ(Packer("describe --code-page 932 --name " + Quoted(name) + " --tree " +
                   Quoted(dir.Path("stage")) + " --to " + Quoted(install) + " --reg " +
                   Quoted(regFile) + " -o " + Quoted(description)),
            "");
  const std::string copy = VersionedName(install + "\\uninstall.exe");
  ASSERT_EQ(Pack(description, copy), "");

  const std::string log = dir.Path("run.log");
  ASSERT_EQ(RunTool(Quoted(copy) + " /SILENT /NOREMOVE /LOG=" + Quoted(log), exitCode), "");
  EXPECT_EQ(exitCode, 1u) << ReadWholeFile(log);
  const std::string text = ReadWholeFile(log);
  DeleteMovedOutCopy(text, copy);

  EXPECT_FALSE(PathExists(install)) << text;
  EXPECT_TRUE(PathExists(dir.Path("Program\\" + soft + "x\\keep.txt")));
  EXPECT_TRUE(PathExists(dir.Path("Program\\" + table + ".txt")));
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, base + "\\" + table)) << text;
  EXPECT_TRUE(RegistryValueExists(HKEY_CURRENT_USER, base + "x", "Sentinel"));
}

// The quick start's copy: describe with the standard interface, pack --strict, and a run started
// as the system's uninstall entry starts it, without /SILENT, asks and shows its window (the
// log and /NOREMOVE only let the test find and delete the copy's moved file).
TEST(DescribedInstallation, TheStandardInterfaceAsksShowsTheStepsAndFinishes) {
  ScratchDir dir("described_standard");
  dir.Write("stage\\app.exe", "staged app.exe");
  dir.Write("Program\\App\\app.exe", "staged app.exe");
  const std::string install = dir.Path("Program\\App");
  const std::string description = dir.Path("description.json");
  const std::string name = "Standard App " + std::to_string(GetCurrentProcessId());
  ASSERT_EQ(Packer("describe --name " + Quoted(name) + " --tree " + Quoted(dir.Path("stage")) +
                   " --to " + Quoted(install) + " --standard-interface -o " + Quoted(description)),
            "");
  const std::string copy = VersionedName(install + "\\uninstall.exe");
  ASSERT_EQ(Pack(description, copy, "--strict "), "") << "no warning about the standard interface";

  const std::string log = dir.Path("run.log");
  Program program;
  ASSERT_TRUE(program.Start(Quoted(copy) + " /NOREMOVE /LOG=" + Quoted(log)));
  HWND confirmation = WaitForMessageBox(program);
  ASSERT_NE(confirmation, nullptr) << "the run asks before it removes anything";
  EXPECT_EQ(WindowText(confirmation), name + " Uninstall");
  EXPECT_EQ(MessageBoxText(confirmation),
            "Do you want to remove " + name + " and all of its components?");
  PressButton(confirmation, IDYES);
  HWND window = WaitForWindow(program.Id(), "VLDialogTemplate", kRunTimeout);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(WindowText(window), name + " Uninstall");
  EXPECT_EQ(WindowText(GetDlgItem(window, 57)), "Removing " + name + " from this computer.");
  for (int i = 0; i < 500 && !IsWindowEnabled(GetDlgItem(window, 55)); ++i) Sleep(20);
  for (int id : {61, 62, 63, 64, 65, 71}) {
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(window, id))) << id;
  }
  EXPECT_EQ(WaitPressingFinish(program), 1u);
  EXPECT_FALSE(PathExists(install));
  DeleteMovedOutCopy(ReadWholeFile(log), copy);
}

}  // namespace
