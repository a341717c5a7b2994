/*
 * Checks reading and writing whole files or ranges through ByteString, and the making of temporary
 * file names. The file calls answer 1 for success, -2 when there is nothing to read and -3 when
 * the file cannot be opened. MakeTempFileName asks for its directory through the global
 * TempPathSource. The tests swap that function for their own and must put GetTempPathA back,
 * because later tests share it.
 */
#include "foundation/file_utils.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/byte_string.h"
#include "support/scratch_dir.h"

#include "support/byte_string_helpers.h"

namespace {

// Each byte equals its own position, so a read from the wrong offset shows in the contents. The
// first byte is a NUL.
std::string Hundred() {
  std::string bytes;
  for (int i = 0; i < 100; ++i) bytes.push_back(static_cast<char>(i));
  return bytes;
}

class FileUtils : public testing::Test {
protected:
  ScratchDir dir_{"file_utils"};
};

// The numbers are the start and the byte count, where a count of 0 reads to the end.
TEST_F(FileUtils, ReadFromFileRanges) {
  const std::string path = dir_.Write("hundred.bin", Hundred());
  ByteString s;
  EXPECT_EQ(s.ReadFromFile(path.c_str(), 0, 0), 1);
  EXPECT_EQ(Bytes(s), Hundred());
  EXPECT_EQ(s.ReadFromFile(path.c_str(), 10, 0), 1);
  EXPECT_EQ(Bytes(s), Hundred().substr(10));
  EXPECT_EQ(s.ReadFromFile(path.c_str(), 10, 16), 1);
  EXPECT_EQ(Bytes(s), Hundred().substr(10, 16));
  // The block is exactly 16 bytes although the string held 90 just before.
  EXPECT_EQ(GlobalSize(GlobalHandle(s.Data())), 16u);
}

// Unlike a failure to open, finding nothing to read empties the string. It can still be appended
// to afterwards.
TEST_F(FileUtils, ReadFromFileNothingToRead) {
  const std::string empty = dir_.Write("empty.bin", "");
  const std::string full = dir_.Write("hundred.bin", Hundred());
  ByteString s("old");
  EXPECT_EQ(s.ReadFromFile(empty.c_str(), 0, 0), -2);
  EXPECT_EQ(s.Length(), 0u);
  s.Assign("old");
  EXPECT_EQ(s.ReadFromFile(full.c_str(), 100, 0), -2);
  EXPECT_EQ(s.Length(), 0u);
  s.Assign("old");
  EXPECT_EQ(s.ReadFromFile(full.c_str(), 5000, 0), -2);  // past the end: nothing to read
  EXPECT_EQ(s.Length(), 0u);
  s.AppendText("usable", 0);
  EXPECT_EQ(Bytes(s), "usable");
}

TEST_F(FileUtils, ReadFromMissingFileLeavesStringUnchanged) {
  ByteString s("kept");
  EXPECT_EQ(s.ReadFromFile(dir_.Path("missing.bin").c_str(), 0, 0), -3);
  EXPECT_EQ(Bytes(s), "kept");
}

TEST_F(FileUtils, ReadSharesReadAccessOnly) {
  const std::string path = dir_.Write("held.bin", "abc");
  // The writer shares everything, so the refusal below comes from the reader, which does not allow
  // others to write.
  HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  ByteString s("kept");
  EXPECT_EQ(s.ReadFromFile(path.c_str(), 0, 0), -3);  // another writer: cannot share
  CloseHandle(writer);
  EXPECT_EQ(s.ReadFromFile(path.c_str(), 0, 0), 1);
}

TEST_F(FileUtils, WriteToFileReplacesAndRoundTrips) {
  const std::string path = dir_.Write("out.bin", "previous contents, longer");
  ByteString s;
  s.AppendText("a\0b\r\n", 5);
  EXPECT_EQ(s.WriteToFile(path.c_str()), 1);
  EXPECT_EQ(dir_.Read("out.bin"), std::string("a\0b\r\n", 5));
  ByteString empty;
  // Writing an empty string succeeds and leaves an empty file.
  EXPECT_EQ(empty.WriteToFile(path.c_str()), 1);
  EXPECT_EQ(dir_.Read("out.bin"), "");
  EXPECT_EQ(s.WriteToFile(dir_.Path("no\\such\\dir\\out.bin").c_str()), -3);
}

// A global, because a plain function pointer such as TempPathSource cannot carry a captured
// directory.
std::string gTempDirectory;
// Answers as GetTempPathA does, with the length excluding the NUL.
DWORD WINAPI ScratchTempPath(DWORD size, LPSTR buffer) {
  lstrcpynA(buffer, gTempDirectory.c_str(), static_cast<int>(size));
  return static_cast<DWORD>(gTempDirectory.size());
}

TEST_F(FileUtils, TempNameCountsPastTakenNames) {
  gTempDirectory = dir_.Path("");
  TempPathSource = ScratchTempPath;
  // Take a run of names a little ahead of the tick count, wait until the clock is inside the
  // run, and ask: the first free name is the one right after the run. On a slow machine the
  // clock may pass the run's start while the names are still being taken: start further ahead.
  const uint32_t kTaken = 300;
  uint32_t first = 0;
  bool ready = false;
  // Tries leads of 600, 2400 and 9600 milliseconds.
  for (uint32_t lead = 600; lead <= 9600 && !ready; lead *= 4) {
    first = GetTickCount() + lead;
    for (uint32_t i = 0; i < kTaken; ++i) {
      // The number in the name is the tick count as a signed value, so it turns negative once the
      // count passes 2^31.
      dir_.Write("vlt" + std::to_string(static_cast<int32_t>(first + i)) + ".ico", "");
    }
    // The signed difference stays right even if the tick count wraps to 0 in between.
    ready = static_cast<int32_t>(GetTickCount() - first) < 0;
  }
  ASSERT_TRUE(ready) << "taking the names took too long";
  while (static_cast<int32_t>(GetTickCount() - first) < 0) Sleep(1);
  char buffer[kTempNameBufferSize];
  const std::string name = MakeTempFileName(buffer, ".ico");
  const uint32_t callTick = GetTickCount();
  // Restored before the assertion, which would leave the test at once if it failed.
  TempPathSource = GetTempPathA;
  // The tick is taken after the call, so a value inside the run proves that the call began on a
  // taken name and had to count up to first + 300.
  ASSERT_LT(callTick - first, kTaken) << "the clock left the run before the call";
  EXPECT_EQ(name, gTempDirectory + "vlt" + std::to_string(static_cast<int32_t>(first + kTaken)) +
                      ".ico");
  // Only a name is made; no file is created under it.
  EXPECT_EQ(GetFileAttributesA(name.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(TempFileName, UsesTheSystemTemporaryDirectory) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  char buffer[kTempNameBufferSize];
  const std::string name = MakeTempFileName(buffer, ".tmp");
  EXPECT_EQ(name.rfind(std::string(temp) + "vlt", 0), 0u) << name;
}

DWORD WINAPI NoTempPath(DWORD, LPSTR) { return 0; }
DWORD WINAPI TempPathWithoutBackslash(DWORD size, LPSTR buffer) {
  lstrcpynA(buffer, "C:\\scratch", static_cast<int>(size));
  return 10;
}
// The path has 3 + 250 + 1 = 254 characters. With "vlt", at least one digit and ".ico" it would
// reach 262, more than MAX_PATH allows.
DWORD WINAPI HugeTempPath(DWORD size, LPSTR buffer) {
  std::string path = "C:\\" + std::string(250, 'd') + "\\";
  lstrcpynA(buffer, path.c_str(), static_cast<int>(size));
  return static_cast<DWORD>(path.size());
}

struct TempPathCase {
  const char* name;
  DWORD(WINAPI* source)(DWORD, LPSTR);
  const char* expectedDirectory;
};

TEST(TempFileName, DirectoryFallbacks) {
  const TempPathCase cases[] = {
      {"no temporary directory", NoTempPath, "C:\\vlt"},
      {"no final backslash", TempPathWithoutBackslash, "C:\\scratch\\vlt"},
      {"no room for a name", HugeTempPath, "C:\\vlt"},
  };
  for (const TempPathCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempPathSource = c.source;
    char buffer[kTempNameBufferSize];
    // Filled with a non-zero byte, so that a missing terminator would show in the name.
    memset(buffer, 0xbd, sizeof buffer);
    const std::string name = MakeTempFileName(buffer, ".ico");
    TempPathSource = GetTempPathA;
    EXPECT_EQ(name.rfind(c.expectedDirectory, 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".ico");
    // What remains between the directory with its prefix and the extension is the number, possibly
    // with a minus sign.
    const std::string number =
        name.substr(strlen(c.expectedDirectory), name.size() - strlen(c.expectedDirectory) - 4);
    EXPECT_EQ(number.find_first_not_of("-0123456789"), std::string::npos) << number;
  }
}

}  // namespace
