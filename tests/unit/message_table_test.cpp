/*
 * Feeds hand-built language blocks to LoadMessageTable and checks what ends up in the globals
 * MessageTable and LanguageId. A block holds a language id and a count, then for each entry an id,
 * a text length and the text. The globals outlive a test, so the fixture empties the table and
 * sets the language back before and after each one.
 */
#include "info/message_table.h"

#include <gtest/gtest.h>

#include <string>

#include "support/byte_string_helpers.h"

namespace {

std::string Entry(int32_t id, const std::string& text) {
  return BE32(static_cast<uint32_t>(id)) + BE32(static_cast<uint32_t>(text.size())) + text;
}

class MessageTableTest : public testing::Test {
protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    while (MessageTable.Count() > 0) {
      MessageEntry* entry = static_cast<MessageEntry*>(MessageTable.Get(0));
      // The entry leaves the table before it is deleted, so the table never holds a dangling
      // pointer, and the falling count ends the loop.
      MessageTable.Remove(entry);
      delete entry;
    }
    LanguageId = 1;
  }
  static void Load(const std::string& bytes) {
    ByteString block;
    block.AssignBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    LoadMessageTable(block);
  }
};

TEST_F(MessageTableTest, LooksUpTheFirstEntryWithAnId) {
  // The last entry has eight stored bytes with a NUL after the third; the lookup returns a C
  // string, so only "cut" is seen.
  Load(BE32(1031) + BE32(4) + Entry(1, "First") + Entry(0, "%s entfernen") + Entry(1, "Second") +
       Entry(-5, std::string("cut\0here", 8)));
  EXPECT_EQ(LanguageId, 1031);
  EXPECT_EQ(MessageTable.Count(), 4);
  EXPECT_STREQ(MessageText(1), "First");
  EXPECT_STREQ(MessageText(0), "%s entfernen");
  EXPECT_STREQ(MessageText(-5), "cut");
  EXPECT_STREQ(MessageText(13), "");
}

TEST_F(MessageTableTest, CountsThatLoadNothing) {
  struct Case {
    const char* name;
    std::string block;
    int32_t languageId;
  };
  const Case cases[] = {
      {"count 0", BE32(1033) + BE32(0) + Entry(1, "x"), 1033},
      {"negative count", BE32(7) + BE32(0x80000000u) + Entry(1, "x"), 7},
      {"only the language id: count reads as -1", BE32(1044), 1044},
      {"shorter than the language id", "ab", -1},
      {"empty block", "", -1},
  };
  // No Clear is needed between the cases, as each must leave the table empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.block);
    EXPECT_EQ(LanguageId, c.languageId);
    EXPECT_EQ(MessageTable.Count(), 0);
    EXPECT_STREQ(MessageText(1), "");
  }
}

TEST_F(MessageTableTest, EntriesThatDoNotFitEndTheLoading) {
  // The count promises three entries, the second one's text runs past the end of the block.
  Load(BE32(1033) + BE32(3) + Entry(0, "Caption") + BE32(1) + BE32(500) + "short");
  EXPECT_EQ(MessageTable.Count(), 1);
  EXPECT_STREQ(MessageText(0), "Caption");
  EXPECT_STREQ(MessageText(1), "");
  Clear();
  // A huge count over a block that ends after one entry.
  Load(BE32(1033) + BE32(0x7FFFFFFF) + Entry(2, "two") + "abc");
  EXPECT_EQ(MessageTable.Count(), 1);
  EXPECT_STREQ(MessageText(2), "two");
  Clear();
  // An entry whose length field is missing.
  Load(BE32(1033) + BE32(2) + Entry(2, "") + BE32(3));
  EXPECT_EQ(MessageTable.Count(), 1);
  EXPECT_STREQ(MessageText(2), "");
}

}  // namespace
