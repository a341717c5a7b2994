// The lines and columns of JSON pointers in a description's text.
#include <gtest/gtest.h>

#include "description/text_places.h"

namespace {

TEST(TextPlaces, FindTheDeepestValueEachPointerNames) {
  const std::string json =
      "  {\"a\": [1, {\"b,]\": \"x}]\\\",\"},\n"
      "         {}, [], \"c\"],\n"
      "   \"k\\/\\u00e4~\": {\"\\ud83d\\ude00\": true},\n"
      "   \"e\": {}, \"n\": null}";
  const struct {
    const char* pointer;
    size_t line, column;
  } cases[] = {
      {"", 1, 3},                  // the top level, after its leading spaces
      {"/a", 1, 4},                // a member at its key
      {"/a/0", 1, 10},             // an element at its first character
      {"/a/1", 1, 13},
      {"/a/1/b,]", 1, 14},         // brackets and commas inside strings are text
      {"/a/2", 2, 10},
      {"/a/3", 2, 14},
      {"/a/4", 2, 18},
      {"/a/5", 1, 4},              // past the array's end: the array
      {"/k~1\xC3\xA4~0", 3, 4},    // escapes in keys, and pointer tokens
      {"/k~1\xC3\xA4~0/\xF0\x9F\x98\x80", 3, 19},
      {"/e/absent/deeper", 4, 4},  // an absent key: its parent
      {"/n", 4, 13},
      {"/a/1/...(3 more).../z", 1, 13},  // a shortened pointer: the part that is there
      {"/nowhere", 1, 3},
  };
  std::vector<std::string> pointers;
  for (const auto& c : cases) pointers.push_back(c.pointer);
  const std::vector<TextPlace> places = FindTextPlaces(json, pointers);
  ASSERT_EQ(places.size(), pointers.size());
  for (size_t i = 0; i < places.size(); ++i) {
    SCOPED_TRACE(cases[i].pointer);
    EXPECT_EQ(places[i].line, cases[i].line);
    EXPECT_EQ(places[i].column, cases[i].column);
  }
}

TEST(TextPlaces, AByteOrderMarkIsNoColumn) {
  const std::vector<TextPlace> places = FindTextPlaces("\xEF\xBB\xBF{\"a\": 1}", {"/a"});
  EXPECT_EQ(places[0].line, 1u);
  EXPECT_EQ(places[0].column, 2u);
}

TEST(TextPlaces, SplitTheMessagesOfTheReader) {
  MessagePlace place;
  ASSERT_TRUE(SplitMessagePlace("/files/3: must be a string", place));
  EXPECT_EQ(place.pointer, "/files/3");
  EXPECT_EQ(place.what, "must be a string");
  ASSERT_TRUE(SplitMessagePlace("the top level: must be an object", place));
  EXPECT_EQ(place.pointer, "");
  EXPECT_EQ(place.what, "must be an object");
  ASSERT_TRUE(SplitMessagePlace("line 12, column 7: syntax error", place));
  EXPECT_TRUE(place.atPosition);
  EXPECT_EQ(place.position.line, 12u);
  EXPECT_EQ(place.position.column, 7u);
  EXPECT_EQ(place.what, "syntax error");
  EXPECT_FALSE(SplitMessagePlace("cannot open it", place));
}

}  // namespace
