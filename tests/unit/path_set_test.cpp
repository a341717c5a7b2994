#include "foundation/path_set.h"

#include <gtest/gtest.h>

#include <string>

namespace {

ByteString Bytes(const std::string& text) {
  ByteString out;
  out.AssignBytes(text.data(), static_cast<uint32_t>(text.size()));
  return out;
}

TEST(PathSet, FoldingAndExactSetsCompare) {
  struct Case {
    const char* entered;
    const char* looked_up;
    bool folding_finds;
    bool exact_finds;
  };
  const Case cases[] = {
      {"C:\\App\\a.txt", "C:\\App\\a.txt", true, true},
      {"C:\\App\\a.txt", "c:\\APP\\A.TXT", true, false},
      {"C:\\App\\a.txt", "C:\\App\\a.tx", false, false},
      {"C:\\App\\a.txt", "C:\\App\\a.txt\\", false, false},
      // FoldByte's three Latin-1 letters fold, no other.
      {"C:\\\xE5\xE4\xF6", "C:\\\xC5\xC4\xD6", true, false},
      {"C:\\\xE9", "C:\\\xC9", false, false},
      // Byte by byte: a double-byte character whose trail byte is a letter folds with it, as
      // every comparison through FoldByte does; one that differs in its lead byte does not.
      {"C:\\\x83\x61", "C:\\\x83\x41", true, false},
      {"C:\\\x83\x61", "C:\\\x84\x61", false, false},
      {"", "", true, true},
  };
  for (const Case& c : cases) {
    for (bool folding : {true, false}) {
      PathSet set(folding);
      bool added = false;
      ASSERT_NE(set.Add(Bytes(c.entered), 7, added), nullptr);
      EXPECT_TRUE(added);
      const uint32_t* found = set.Find(Bytes(c.looked_up));
      EXPECT_EQ(found != nullptr, folding ? c.folding_finds : c.exact_finds)
          << c.entered << " / " << c.looked_up << (folding ? " folding" : " exact");
      if (found) {
        EXPECT_EQ(*found, 7u);
      }
      // An equal path is not entered twice, and keeps its first number.
      const uint32_t* again = set.Add(Bytes(c.looked_up), 8, added);
      ASSERT_NE(again, nullptr);
      EXPECT_EQ(added, found == nullptr);
      EXPECT_EQ(*again, found ? 7u : 8u);
      EXPECT_EQ(set.Count(), found ? 1u : 2u);
    }
  }
}

// Thousands of paths of one folder, many of them in one probe chain after each growth: every
// one is found with its own number, the numbers can be changed in place, and paths never entered
// (prefixes of entered ones among them) are not found.
TEST(PathSet, GrowsAndFindsEveryPath) {
  PathSet set(true);
  const int count = 5000;
  for (int i = 0; i < count; ++i) {
    bool added = false;
    uint32_t* number =
        set.Add(Bytes("C:\\Folder\\file" + std::to_string(i) + ".txt"), static_cast<uint32_t>(i),
                added);
    ASSERT_NE(number, nullptr);
    ASSERT_TRUE(added) << i;
    if (i % 2) *number += 100000;
  }
  EXPECT_EQ(set.Count(), static_cast<uint32_t>(count));
  for (int i = 0; i < count; ++i) {
    const uint32_t* number = set.Find(Bytes("C:\\FOLDER\\FILE" + std::to_string(i) + ".TXT"));
    ASSERT_NE(number, nullptr) << i;
    EXPECT_EQ(*number, static_cast<uint32_t>(i) + (i % 2 ? 100000 : 0));
    EXPECT_EQ(set.Find(Bytes("C:\\Folder\\file" + std::to_string(i + count) + ".txt")), nullptr);
  }
  // A look-up of the leading bytes of a path, as for the folders above a file.
  const ByteString path = Bytes("C:\\Folder\\file12.txt\\more");
  EXPECT_NE(set.Find(path.Data(), 20), nullptr);
  EXPECT_EQ(set.Find(path.Data(), 19), nullptr);
  EXPECT_EQ(set.Find(path.Data(), 9), nullptr);

  set.Clear();
  EXPECT_EQ(set.Count(), 0u);
  EXPECT_EQ(set.Find(Bytes("C:\\Folder\\file1.txt")), nullptr);
  bool added = false;
  ASSERT_NE(set.Add(Bytes("C:\\Folder\\file1.txt"), 3, added), nullptr);
  EXPECT_TRUE(added);
  EXPECT_EQ(*set.Find(Bytes("c:\\folder\\FILE1.txt")), 3u);
}

}  // namespace
