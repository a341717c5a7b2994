#include "foundation/file_utils.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/byte_string.h"

#include "support/byte_string_helpers.h"
#include "support/scratch_dir.h"
#include "support/swapped_seam.h"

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
  const SwappedSeam temp(TempPathSource, ScratchTempPath);
  // Take a run of names a little ahead of the tick count, wait until the clock is inside the
  // run, and ask: the first free name is the one right after the run. On a slow machine the
  // clock may pass the run's start while the names are still being taken: start further ahead.
  const uint32_t kTaken = 300;
  uint32_t first = 0;
  bool ready = false;
  for (uint32_t lead = 600; lead <= 9600 && !ready; lead *= 4) {
    first = GetTickCount() + lead;
    for (uint32_t i = 0; i < kTaken; ++i) {
      dir_.Write("vlt" + std::to_string(static_cast<int32_t>(first + i)) + ".ico", "");
    }
    ready = static_cast<int32_t>(GetTickCount() - first) < 0;
  }
  ASSERT_TRUE(ready) << "taking the names took too long";
  while (static_cast<int32_t>(GetTickCount() - first) < 0) Sleep(1);
  char buffer[kTempNameBufferSize];
  const std::string name = MakeTempFileName(buffer, ".ico");
  const uint32_t callTick = GetTickCount();
  ASSERT_LT(callTick - first, kTaken) << "the clock left the run before the call";
  EXPECT_EQ(name, gTempDirectory + "vlt" + std::to_string(static_cast<int32_t>(first + kTaken)) +
                      ".ico");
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
    const SwappedSeam temp(TempPathSource, c.source);
    char buffer[kTempNameBufferSize];
    memset(buffer, 0xbd, sizeof buffer);
    const std::string name = MakeTempFileName(buffer, ".ico");
    EXPECT_EQ(name.rfind(c.expectedDirectory, 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".ico");
    const std::string number =
        name.substr(strlen(c.expectedDirectory), name.size() - strlen(c.expectedDirectory) - 4);
    EXPECT_EQ(number.find_first_not_of("-0123456789"), std::string::npos) << number;
  }
}

// ReplaceFileContents in a folder of its own, with the renames and the new file's write
// recorded, and made to fail where a case says.
class Replacement : public testing::Test {
protected:
  static Replacement*& Current() {
    static Replacement* current = nullptr;
    return current;
  }
  // "new" for a name of the call's own, "target" for the file being replaced.
  std::string Role(const std::string& path) {
    const std::string name = path.substr(path.rfind('\\') + 1);
    return name == "target.ini" ? "target" : name.rfind("vlt", 0) == 0 ? "vlt" : name;
  }
  static BOOL WINAPI Rename(LPCSTR existing, LPCSTR newName) {
    Replacement& test = *Current();
    const size_t step = test.renames_.size();
    test.renames_.push_back(test.Role(existing) + ">" + test.Role(newName));
    // Before the old file moves aside, the new contents are whole in a file of their own.
    if (test.Role(existing) == "target") {
      bool whole = false;
      for (const auto& file : FilesIn(test.dir_.Path(""))) {
        if (file.first != "target.ini" && file.second == test.contents_) whole = true;
      }
      EXPECT_TRUE(whole) << "the old file moved before the new one was complete";
    }
    if (step < test.failAt_.size() && test.failAt_[step]) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return FALSE;
    }
    return MoveFileA(existing, newName);
  }
  // Writes the first shortBy_ bytes fewer than asked, as a full disk does.
  static int ShortWrite(const ByteString& contents, const char* path) {
    std::string bytes(reinterpret_cast<const char*>(contents.Data()), contents.Length());
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FileWriteCannotCreate;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size() / 2), &written, nullptr);
    CloseHandle(file);
    return FileWrittenShort;
  }
  // Another program takes the first free name right after it was found free.
  static DWORD WINAPI ProbeThenTake(LPCSTR path) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES && Current()->taken_.empty()) {
      Current()->taken_ = path;
      WriteWholeFile(path, "another program's");
    }
    return attributes;
  }

  void SetUp() override { Current() = this; }
  int Replace(const std::string& contents) {
    contents_ = contents;
    renames_.clear();
    ByteString text;
    text.AssignBytes(contents.data(), static_cast<uint32_t>(contents.size()));
    return ReplaceFileContents(text, dir_.Path("target.ini").c_str());
  }

  ScratchDir dir_{"replacement"};
  std::string contents_, taken_;
  std::vector<std::string> renames_;
  std::vector<bool> failAt_;  // the renames that fail, by their order
};

TEST_F(Replacement, NewContentsTakeThePlaceOnlyWhenWrittenWhole) {
  const SwappedSeam rename(ReplacementRename, Rename);
  const std::string old = "[Rename]\r\nNUL=C:\\OTHER.TMP\r\n", fresh = old + "NUL=C:\\NEW.TMP\r\n";
  struct Case {
    const char* what;
    bool hadFile;
    std::vector<bool> failAt;
    bool shortWrite;
    int result;
    std::vector<std::string> renames;
    std::map<std::string, std::string> after;  // the folder's files afterwards
  };
  const Case cases[] = {
      {"replaced", true, {}, false, FileWrittenWhole, {"vlt>target", "target>vlt", "vlt>target"},
       {{"target.ini", fresh}}},
      {"no file before: the new one takes the name", false, {}, false, FileWrittenWhole,
       {"vlt>target"}, {{"target.ini", fresh}}},
      {"short write", true, {}, true, FileWrittenShort, {}, {{"target.ini", old}}},
      {"short write, no file before", false, {}, true, FileWrittenShort, {}, {}},
      {"the old file cannot move aside", true, {false, true}, false, FileWrittenShort,
       {"vlt>target", "target>vlt"}, {{"target.ini", old}}},
      {"the new file cannot take the name: the old one goes back", true, {false, false, true},
       false, FileWrittenShort, {"vlt>target", "target>vlt", "vlt>target", "vlt>target"},
       {{"target.ini", old}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteFileA(dir_.Path("target.ini").c_str());
    if (c.hadFile) dir_.Write("target.ini", old);
    failAt_ = c.failAt;
    const SwappedSeam write(NewFileWrite, c.shortWrite ? ShortWrite : NewFileWrite);
    EXPECT_EQ(Replace(fresh), c.result);
    EXPECT_EQ(renames_, c.renames);
    EXPECT_EQ(FilesIn(dir_.Path("")), c.after) << "a stray file, or the old contents lost";
  }

  // Neither the new file nor the old one can take the name: the old contents stay beside it,
  // the only copy of them.
  dir_.Write("target.ini", old);
  failAt_ = {false, false, true, true};
  EXPECT_EQ(Replace(fresh), FileWrittenShort);
  const auto files = FilesIn(dir_.Path(""));
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files.begin()->second, old);
}

// The new file's name is one that no other program holds: one that another program takes
// between the test of the name and the file's creation is left to it, and so is the old file.
TEST_F(Replacement, NameTakenByAnotherProgramIsLeftToIt) {
  dir_.Write("target.ini", "old");
  const SwappedSeam probe(TempNameProbe, ProbeThenTake);
  EXPECT_EQ(Replace("new"), FileWriteNameTaken);
  ASSERT_FALSE(taken_.empty());
  const std::string takenName = taken_.substr(taken_.rfind('\\') + 1);
  EXPECT_EQ(FilesIn(dir_.Path("")),
            (std::map<std::string, std::string>{{"target.ini", "old"},
                                                {takenName, "another program's"}}));
}

}  // namespace
