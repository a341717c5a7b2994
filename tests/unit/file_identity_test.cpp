#include "foundation/file_identity.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "foundation/byte_string.h"
#include "support/byte_string_helpers.h"
#include "support/scratch_dir.h"

namespace {

std::string Identity(const std::string& path) {
  ByteString identity;
  FileIdentity(Make(path), identity);
  return Bytes(identity);
}

std::string ShortPath(const std::string& path) {
  char buffer[MAX_PATH];
  const DWORD length = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
  return length && length < MAX_PATH ? std::string(buffer, length) : std::string();
}

class FileIdentityTest : public testing::Test {
protected:
  ScratchDir dir_{"file_identity"};
};

// Every spelling of one file has one identity; a neighbour's differs.
TEST_F(FileIdentityTest, SpellingsOfOneFileAgree) {
  const std::string file = dir_.Write("Long Folder Name\\Long File Name.dll", "x");
  const std::string shortFile = ShortPath(file);
  ASSERT_NE(shortFile.find('~'), std::string::npos) << "no generated short name: " << shortFile;
  const std::string identity = Identity(file);
  const std::string folder = dir_.Path("Long Folder Name");
  const struct {
    const char* what;
    std::string path;
  } spellings[] = {
      {"short name", shortFile},
      {"short folder, long file", ShortPath(folder) + "\\Long File Name.dll"},
      {"dot and dot-dot", folder + "\\.\\Sub\\..\\LONG FILE NAME.DLL"},
      {"slashes and a trailing dot", dir_.Path("") + "long folder name/long file name.dll."},
  };
  for (const auto& s : spellings) {
    EXPECT_EQ(Identity(s.path), identity) << s.what << ": " << s.path;
  }
  EXPECT_NE(Identity(folder + "\\Long File Name2.dll"), identity);
  // The identity is the long path itself, upper-cased.
  std::string upper = file;
  CharUpperBuffA(&upper[0], static_cast<DWORD>(upper.size()));
  EXPECT_EQ(identity, upper);
}

// A file that is not there keeps the parts it has; the folders that exist are expanded.
TEST_F(FileIdentityTest, MissingFilesAndFoldersStayAsWritten) {
  dir_.MakeDir("Existing Folder Name");
  const std::string shortFolder = ShortPath(dir_.Path("Existing Folder Name"));
  ASSERT_NE(shortFolder.find('~'), std::string::npos);
  EXPECT_EQ(Identity(shortFolder + "\\gone~1.dll"),
            Identity(dir_.Path("Existing Folder Name\\GONE~1.DLL")));
  EXPECT_EQ(Identity("C:\\no such folder\\..\\missing~1\\x.dll"), "C:\\MISSING~1\\X.DLL");
}

// What GetLongPathNameA does, part by part, for a system without it.
TEST_F(FileIdentityTest, ShortNamesExpandPartByPart) {
  const std::string file = dir_.Write("Expanded Folder\\Expanded File.txt", "x");
  const std::string shortFile = ShortPath(file);
  ASSERT_NE(shortFile.find('~'), std::string::npos);
  const struct {
    std::string path, expanded;
  } cases[] = {
      {shortFile, file},
      {ShortPath(dir_.Path("Expanded Folder")) + "\\missing~1\\Other~1.txt",
       dir_.Path("Expanded Folder\\missing~1\\Other~1.txt")},
      {"relative~1\\name", "relative~1\\name"},
      {"C:\\\\two\\\\backslashes~1", "C:\\\\two\\\\backslashes~1"},  // empty parts stay empty
  };
  for (const auto& c : cases) {
    ByteString path = Make(c.path);
    ExpandShortNames(path);
    EXPECT_EQ(Bytes(path), c.expanded) << c.path;
  }
}

// Code page 932: names that differ only in a trail byte that is a letter elsewhere are two
// files, while the letters of single bytes fold.
TEST_F(FileIdentityTest, DoubleByteNamesKeepTheirTrailBytes) {
  if (GetACP() != 932) GTEST_SKIP() << "code page " << GetACP();
  const std::string a = "C:\\app\\\x83\x41.dll";  // a katakana
  const std::string b = "C:\\app\\\x83\x61.dll";  // another katakana
  EXPECT_NE(Identity(a), Identity(b));
  EXPECT_EQ(Identity(a), Identity("c:\\APP\\\x83\x41.DLL"));
}

}  // namespace
