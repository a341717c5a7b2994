// Start-up failures of the uninstaller, seen from outside: the error box an interactive run
// shows, and the quiet exit of a silent one; and, beside them, one start-up that succeeds and
// removes an installation. The suite also runs on the packed uninstaller (VELMAR_STUB), whose
// start differs.
#include <gtest/gtest.h>

#include <string>

#include "e2e/windows_version.h"
#include "support/host_paths.h"
#include "support/robot.h"
#include "support/scratch_dir.h"
#include "support/uninstaller_copies.h"
#include "block/block_writer.h"
#include "block/stored_block.h"

namespace {

const DWORD kTimeout = 20000;

std::string LittleEndian32(uint32_t v) {
  return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
}

class StartupErrors : public testing::Test {
protected:
  // A copy of the uninstaller followed by tail bytes; the trailer is left to the caller.
  std::string CopyWithTail(const std::string& name, const std::string& tail) {
    return dir_.Write(VersionedName(name), ReadWholeFile(UninstallerPath()) + tail);
  }
  // Runs a copy interactively and answers its error box; returns the box's text.
  std::string ExpectErrorBox(Program& program) {
    HWND box = WaitForWindow(program.Id(), "#32770", kTimeout);
    if (!box) return "(no box)";
    EXPECT_EQ(WindowText(box), "Velmar Uninstaller");
    EXPECT_EQ(ButtonIds(box), std::vector<int>{IDOK});
    EXPECT_TRUE(ShowsIcon(box));
    const std::string text = MessageBoxText(box);
    PressButton(box, IDOK);
    DWORD exitCode = 99;
    EXPECT_TRUE(program.Wait(kTimeout, exitCode));
    EXPECT_EQ(exitCode, 0u);
    return text;
  }
  ScratchDir dir_{"startup_errors"};
};

TEST_F(StartupErrors, TrailerOffsetBeyondTheTrailerIsOutOfMemory) {
  const std::string stub = ReadWholeFile(UninstallerPath());
  const std::string path =
      CopyWithTail("oom.exe", "abc" + LittleEndian32(static_cast<uint32_t>(stub.size() + 5)));
  Program interactive;
  ASSERT_TRUE(interactive.Start("\"" + path + "\""));
  EXPECT_EQ(ExpectErrorBox(interactive), "Out of memory. Aborting.");

  Program silent;
  ASSERT_TRUE(silent.Start("\"" + path + "\" /SILENT"));
  DWORD exitCode = 99;
  ASSERT_TRUE(silent.Wait(kTimeout, exitCode));
  EXPECT_EQ(exitCode, 0u);
}

TEST_F(StartupErrors, OwnFileThatCannotBeOpened) {
  // The program's file is renamed after it was loaded and before its first instruction ran,
  // so the path it knows itself by names no file any more.
  const std::string path = CopyWithTail("gone.exe", LittleEndian32(0));
  for (const char* options : {"", " /SILENT"}) {
    SCOPED_TRACE(options);
    Program program;
    ASSERT_TRUE(program.Start("\"" + path + "\"" + options, true));
    ASSERT_TRUE(MoveFileA(path.c_str(), (path + ".moved").c_str()));
    program.Resume();
    if (*options == 0) {
      EXPECT_EQ(ExpectErrorBox(program), "Couldn't read uninstallation information. Aborting.");
    } else {
      DWORD exitCode = 99;
      ASSERT_TRUE(program.Wait(kTimeout, exitCode));
      EXPECT_EQ(exitCode, 0u);
      EXPECT_TRUE(TopWindows(program.Id()).empty());
    }
    ASSERT_TRUE(MoveFileA((path + ".moved").c_str(), path.c_str()));
  }
}

TEST_F(StartupErrors, CorruptBlocks) {
  const Installation installation = TestInstallation("Corrupt App");
  const std::string plain = BuildPlainBlock(installation);
  std::string changed = WrapLayer(WrapLayer(plain, 59, 167), 113, 29);
  changed[5] ^= 0x01;
  std::string bundleOverrun = plain;
  bundleOverrun[3] = static_cast<char>(bundleOverrun[3] + 1);  // the bundle length grows by 64 KiB
  struct Case {
    const char* name;
    std::string storedBlock;
  };
  const Case cases[] = {
      {"one changed byte", changed},
      {"inner layer fails", WrapLayer(WrapLayer(plain, 59, 167).substr(1), 113, 29)},
      {"shorter than a layer", "123456789"},
      {"empty", ""},
      {"unwrapped block of one byte", WrapLayer(WrapLayer("\\", 1, 2), 3, 4)},
      {"bundle length past the end of the block", WrapLayer(WrapLayer(bundleOverrun, 5, 6), 7, 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = UninstallerWithTail(
        dir_, VersionedName("corrupt.exe"),
        c.storedBlock + LittleEndian32(static_cast<uint32_t>(ReadWholeFile(UninstallerPath()).size())));
    Program interactive;
    ASSERT_TRUE(interactive.Start(Quoted(path)));
    EXPECT_EQ(ExpectErrorBox(interactive), "Uninstallation information corrupt. Aborting.");
    DWORD exitCode = 99;
    ASSERT_TRUE(RunToEnd(Quoted(path) + " /SILENT", exitCode));
    EXPECT_EQ(exitCode, 0u);
  }
}

// The start-up that reads its block goes on to the removal: files, a read-only one among
// them, and their folder. The copy moves out of its folder into the temporary one, where
// /NOREMOVE leaves it, out of the list of deletions at restart: the test deletes it.
TEST_F(StartupErrors, GoodBlockStartsTheRemoval) {
  Installation installation = TestInstallation("Started App");
  const std::string program = dir_.Write("app\\program.exe", "program");
  const std::string readOnly = dir_.Write("app\\read-only.ini", "x");
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
  const std::string kept = dir_.Write("kept.txt", "beside the installation");
  installation.files = {program, readOnly};
  installation.directories = {dir_.Path("app")};
  const std::string copy = PackUninstaller(dir_, VersionedName("uninstall.exe"), installation);
  const std::string bytes = ReadWholeFile(copy);
  DWORD exitCode = 99;
  ASSERT_TRUE(RunToEnd(Quoted(copy) + " /SILENT /NOREMOVE", exitCode));
  EXPECT_EQ(exitCode, 1u);
  EXPECT_FALSE(PathExists(dir_.Path("app")));
  EXPECT_TRUE(PathExists(kept));
  EXPECT_FALSE(PathExists(copy));
  EXPECT_TRUE(DeleteMovedCopy(bytes)) << "the copy was not moved";
}

}  // namespace
